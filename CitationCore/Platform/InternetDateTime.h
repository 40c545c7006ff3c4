#pragma once

// Internet date-times (RFC 3339): a full date, "T", a time with whole seconds, and "Z" or a numeric
// offset, as in 2023-12-31T23:00:00+02:00.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// The moment the text names; nothing when it is not exactly such a date-time (a date alone,
// fractional seconds, a lower-case "t" or "z", an offset without its colon, a day the month does
// not have).
std::optional<std::chrono::sys_seconds> parseInternetDateTime(std::string_view text);

// The moment in UTC, ending in "Z": 2024-03-01T12:00:00Z.
std::string formatInternetDateTime(std::chrono::sys_seconds moment);

} // namespace quillbrae
