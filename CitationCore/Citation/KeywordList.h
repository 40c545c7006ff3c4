#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// The keywords of a comma-separated list as documents store it: split at every ",", each piece
// trimmed of spaces and tabs, empty pieces dropped, in order.
std::vector<std::string> splitKeywordList(std::string_view list);

} // namespace quillbrae
