#pragma once

#include <optional>
#include <string>

namespace quillbrae {

namespace GeneralFilenameMapper {

// Makes a proposed stem safe inside a file name: path and shell-special characters, control
// characters and every run of white space become one space, leading dots and the white space at
// both ends are removed, and a stem with nothing left is absent. Letters of any script, digits,
// inner dots, quotes and hyphens stay; the length is not limited here.
std::optional<std::string> stem(const std::optional<std::string>& proposed);

} // namespace GeneralFilenameMapper

} // namespace quillbrae
