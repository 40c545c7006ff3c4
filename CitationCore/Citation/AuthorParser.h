#pragma once

#include "Citation/CitationAuthor.h"

#include <string_view>
#include <vector>

namespace quillbrae {

// Splits the free author texts of documents, catalogs and models ("Smith, John and Doe, Jane")
// into names. Particles, suffixes and "et al." are ordinary words here.
namespace AuthorParser {

// Never fails; a blank text gives no authors.
std::vector<CitationAuthor> parse(std::string_view text);

// One author's text, already trimmed and non-empty: "Family, Given" or "Given Words Family".
CitationAuthor parseName(std::string_view name);

} // namespace AuthorParser

} // namespace quillbrae
