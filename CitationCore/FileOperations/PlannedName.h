#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbrae {

// The pieces of a planned file name that the planners number and compare.
namespace PlannedName {

// The text after the last ".", empty when there is none.
std::string_view extension(std::string_view filename);
// The name without its last "." and what follows.
std::string_view stem(std::string_view filename);
// The name unchanged for a count of 0; otherwise the stem, " (", count + 1, ")" and the
// extension's "." and text when the name has one: the second holder of a name gets " (2)".
std::string numbered(std::string_view filename, std::size_t count);
// The name of the citation record kept beside a copy of that name: the name without its last
// extension, then ".citation.json".
std::string sidecarName(std::string_view filename);
// The form two names are compared in: canonical composition, then lower case.
std::string comparisonKey(std::string_view text);

} // namespace PlannedName
} // namespace quillbrae
