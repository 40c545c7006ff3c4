#pragma once

#include "Citation/CitationAuthor.h"

#include <string_view>
#include <vector>

namespace quillbrae {

// Splits the free author texts of documents, catalogs and models ("Smith, John and Doe, Jane")
// into names. Particles, suffixes and "et al." are ordinary words here.
//
// A piece between separators whose comma parts are each a whole name written given names first
// ("Ann Lee, Bo Chen", as PDFs often list their authors) is a list of people; any other piece
// with a comma is one inverted name ("Lee, Ann"; "Smith, J., Doe, J." stays one name).
namespace AuthorParser {

// Never fails; a blank text gives no authors.
std::vector<CitationAuthor> parse(std::string_view text);

// One author's text, already trimmed and non-empty: "Family, Given" or "Given Words Family".
CitationAuthor parseName(std::string_view name);

} // namespace AuthorParser

} // namespace quillbrae
