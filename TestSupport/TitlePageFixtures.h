#pragma once

#include "Citation/CitationAuthor.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

// One first page of the generated set (scripts/make-title-page-fixtures) with what it prints.
struct TitlePageFixture {
    std::filesystem::path file;
    // The layout it imitates: "journal", "preprint", "thesis", "cover-sheet", ...
    std::string kind;
    std::string title;
    // A corporate author has a family name only.
    std::vector<CitationAuthor> authors;
    // The year the page prints, if it prints one.
    std::optional<std::int64_t> year;
    // The year of the PDF's creation date, never the printed one.
    std::int64_t creationYear = 0;
};

// The set the build typeset; empty when pdflatex was missing when the build was configured
// (scripts/install-deps installs it).
std::vector<TitlePageFixture> titlePageFixtures();

} // namespace quillbrae::testing
