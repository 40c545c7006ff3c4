#include "Platform/NumberText.h"

#include <charconv>
#include <limits>

namespace quillbrae {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// from_chars reports both overflow and underflow as out of range without a value, while strtod
// gives an infinity or zero. The two are told apart by the position of the first significant digit
// plus the exponent: an out-of-range number lies hundreds of orders of magnitude from 1, so the
// sign of that estimate is enough. Digits weigh `digitWeight` (1 decimal or 4 binary places) and
// the exponent follows `exponentMark`.
bool isOverflowMagnitude(std::string_view mantissaAndExponent, bool hexadecimal)
{
    const int digitWeight = hexadecimal ? 4 : 1;
    const char exponentMark = hexadecimal ? 'p' : 'e';
    long long magnitude = 0;
    bool seenPoint = false;
    bool seenSignificant = false;
    std::size_t i = 0;
    for (; i < mantissaAndExponent.size(); ++i) {
        const char c = mantissaAndExponent[i];
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (lowerASCII(c) == exponentMark)
            break;
        const bool zero = c == '0';
        if (!seenPoint && (seenSignificant || !zero)) {
            magnitude += digitWeight;
            seenSignificant = true;
        } else if (seenPoint && !seenSignificant) {
            if (!zero)
                seenSignificant = true;
            else
                magnitude -= digitWeight;
        }
    }
    long long exponent = 0;
    if (i < mantissaAndExponent.size()) {
        ++i;
        bool negative = false;
        if (i < mantissaAndExponent.size() && (mantissaAndExponent[i] == '+' || mantissaAndExponent[i] == '-'))
            negative = mantissaAndExponent[i++] == '-';
        constexpr long long saturation = 1'000'000'000;
        for (; i < mantissaAndExponent.size() && exponent < saturation; ++i)
            exponent = exponent * 10 + (mantissaAndExponent[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

} // namespace

std::optional<double> readCDouble(std::string_view text)
{
    bool negative = false;
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest.front() == '+' || rest.front() == '-')
        return std::nullopt;

    // strtod takes "0x" before a hexadecimal number; from_chars takes the digits alone, and would
    // also take a sign, "inf" or "nan" there, which strtod would not.
    const bool hexadecimal = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    if (hexadecimal) {
        rest.remove_prefix(2);
        if (rest.empty() || !(isHexDigit(rest.front()) || rest.front() == '.'))
            return std::nullopt;
    }
    double value = 0;
    const auto format = hexadecimal ? std::chars_format::hex : std::chars_format::general;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    if (end != rest.data() + rest.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        value = isOverflowMagnitude(rest, hexadecimal) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc{})
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> readDecimalInteger(std::string_view text)
{
    std::string_view digits = text;
    // from_chars takes a "-" itself but not a "+"; either sign stands alone before the digits.
    std::size_t firstDigit = 0;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    else if (!digits.empty() && digits.front() == '-')
        firstDigit = 1;
    if (digits.size() <= firstDigit || !isDigit(digits[firstDigit]))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace quillbrae
