/*
 * std::to_chars writes the fixed notation with three decimals without consulting any locale;
 * threeDecimalText is the append form used on an empty string.
 */
#include "Charts/ChartNumberText.h"

#include <array>
#include <charconv>

namespace quillbrae {

std::string threeDecimalText(double value)
{
    std::string text;
    appendThreeDecimalText(text, value);
    return text;
}

void appendThreeDecimalText(std::string& out, double value)
{
    // The largest double has 309 integer digits.
    std::array<char, 320> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    // to_chars writes no terminator, so the text ends at result.ptr.
    out.append(buffer.data(), result.ptr);
}

} // namespace quillbrae
