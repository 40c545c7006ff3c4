#pragma once

#include "Citation/CitationAuthor.h"
#include "Citation/PageLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Reads the names a line of a title page prints. Names are told apart by commas, semicolons,
// "and", "&", centred dots and wide gaps; affiliation marks, stars and daggers, raised or not,
// are no part of a name. A name keeps its particles with the family name ("Ana de la Cruz" is
// de la Cruz, Ana) and its initials as printed; a name in Chinese, Japanese or Korean script
// without a space gives its first character as the family name.
namespace AuthorLine {

// The people the line names, in order; absent when any piece of the line is no person's name
// (a place of work, a date, an address, a sentence), so that only lines made of names count.
std::optional<std::vector<CitationAuthor>> people(const PageLine& line);

// The line as the name of a group that wrote a work (a consortium, working group, collaboration,
// committee), kept whole; absent for anything else.
std::optional<std::string> corporateName(const PageLine& line);

// Whether the text names a place of work (a university, department, institute, laboratory,
// company) or an address.
bool namesAffiliation(std::string_view text);

} // namespace AuthorLine

} // namespace quillbrae
