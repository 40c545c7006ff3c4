#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbrae {

// How an unquoted CSV cell reads. Doubles are read with readCDouble (Platform/NumberText.h).
struct CSVCellText {
    // An optional "+" or "-" and ASCII digits that fit 64 bits; a text of two or more characters
    // that begins with "0" is not an integer ("-01" is, "01" is not).
    static std::optional<std::int64_t> integerValue(std::string_view text);

    // "true" or "false" in any letter case.
    static std::optional<bool> booleanValue(std::string_view text);

    // A number of two or more characters written with a leading "0" (an identifier such as "007",
    // "00", "0x1A" or "0e3") makes its column text. A fraction below one ("0.5", "0.25": "0."
    // followed by a digit) is a number like any other, and "0" alone is an integer.
    static bool triggersLeadingZeroRule(std::string_view text);
};

} // namespace quillbrae
