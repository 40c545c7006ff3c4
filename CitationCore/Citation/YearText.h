#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace quillbrae {

// A year in decimal digits (a negative year keeps its minus sign), independent of any locale.
inline std::string yearText(std::int64_t year) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, year);
    (void)error; // 24 characters hold every 64-bit integer
    return {digits, end};
}

} // namespace quillbrae
