#pragma once

#include <optional>
#include <string>

namespace quillbrae {

namespace GeneralFilenameMapper {

// Makes a proposed stem safe inside a file name: path and shell-special characters and every run of
// white space become one space, the ends are trimmed, and a stem with nothing left is absent.
// Letters of any script, digits, dots, quotes and hyphens stay; the length is not limited here.
std::optional<std::string> stem(const std::optional<std::string>& proposed);

} // namespace GeneralFilenameMapper

} // namespace quillbrae
