#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbrae {

// The year at the start of a catalog's date text ("2019/03/01 00:00", "1998 Dec",
// "2017-05-04T17:59:59Z"): its first four characters read as a decimal integer (an optional sign,
// then ASCII digits only). Absent when the text is empty or those characters are not such a number.
std::optional<std::int64_t> leadingYear(std::string_view date);

} // namespace quillbrae
