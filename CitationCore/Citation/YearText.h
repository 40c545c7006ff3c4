#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// A year in decimal digits (a negative year keeps its minus sign), independent of any locale.
inline std::string yearText(std::int64_t year)
{
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, year);
    (void)error; // 24 characters hold every 64-bit integer
    return {digits, end};
}

// A year read from text: an optional leading "+" or "-", then ASCII digits only. Anything else
// (spaces included), an empty text or a value outside 64 bits reads as no year.
inline std::optional<std::int64_t> parseYearText(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative))
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Read the digits as a negative number so that the lowest 64-bit value still fits.
    std::int64_t value = 0;
    for (const char digit : text) {
        if (value < (INT64_MIN + (digit - '0')) / 10)
            return std::nullopt;
        value = value * 10 - (digit - '0');
    }
    if (negative)
        return value;
    if (value == INT64_MIN)
        return std::nullopt;
    return -value;
}

} // namespace quillbrae
