/*
 * Checks readCDouble against strtod_l with a "C" locale object, so the process locale never takes
 * part, over a list of awkward texts. readDecimalInteger is checked against a fixed table.
 */
#include "Platform/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace quillbrae {
namespace {

// What the C library itself says in the "C" locale: the value when strtod consumes the whole text,
// which must not begin with white space.
std::optional<double> strtodInCLocale(const std::string& text)
{
    // strtod skips leading white space and readCDouble does not, so the reference refuses such
    // texts itself; an empty text is refused too.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // A separate "C" locale object is made for each call and freed as soon as strtod_l returns.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    freelocale(cLocale);
    // Only a parse that consumes the whole text counts, matching readCDouble's end check.
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

// Includes hexadecimal forms with and without point or exponent, and incomplete forms such as
// "0x", "0x1p" and "1e" where strtod stops before the end. "1e999" and "1e-999" are out of range
// and exercise isOverflowMagnitude. The two long mantissas sit near 1e-333 and 1e329, where the
// digit count changes which side of 1 the value falls on.
constexpr const char* kTexts[] = {
    "0",
    "-0",
    "+0",
    "5",
    "+5",
    "-5",
    "1.5",
    "-0.5",
    ".5",
    "5.",
    "1e3",
    "1E-3",
    "1e+3",
    "0.25e2",
    "007",
    "00",
    "0e3",
    "0x1A",
    "0X1a",
    "-0x1A",
    "0x.8",
    "0x1p4",
    "0x1P-2",
    "0x",
    "0x1p",
    "0xp3",
    "0xg",
    "0x-1",
    "0xinf",
    "inf",
    "-INF",
    "Infinity",
    "nan",
    "NaN",
    "+nan",
    "1e999",
    "-1e999",
    "1e-999",
    "4e-320",
    "1e",
    "1e+",
    ".",
    "-",
    "+",
    "",
    " 5",
    "5 ",
    "+-5",
    "-+5",
    "--5",
    "1,5",
    "1_000",
    "abc",
    "1.2.3",
    "0.000000000000000000000000000000001e-300",
    "100000000000000000000000000000e300",
    "9223372036854775808",
    "1e19",
    "\t1",
    "1\n",
};

TEST(NumberText, ReadsDoublesExactlyAsStrtodInTheCLocale)
{
    for (const char* text : kTexts) {
        const auto expected = strtodInCLocale(text);
        const auto actual = readCDouble(text);
        ASSERT_EQ(actual.has_value(), expected.has_value()) << '"' << text << '"';
        if (!expected)
            continue;
        // NaN never equals itself, so a NaN only has to come back as some NaN.
        if (std::isnan(*expected)) {
            EXPECT_TRUE(std::isnan(*actual)) << text;
        } else {
            EXPECT_EQ(*actual, *expected) << text;
            // The sign check catches "-0" and "-1e-999", whose -0.0 compares equal to 0.0.
            EXPECT_EQ(std::signbit(*actual), std::signbit(*expected)) << text;
        }
    }
}

TEST(NumberText, ReadsDecimalIntegersOfASignAndASCIIDigitsOnly)
{
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> expected;
    };
    // "9223372036854775808" is one past INT64_MAX, so it is absent, and the last case uses
    // non-ASCII digits, which are refused.
    const Case cases[] = {
        {"2019", 2019},
        {"+201", 201},
        {"-201", -201},
        {"0007", 7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {" 201", std::nullopt},
        {"201 ", std::nullopt},
        {"20a1", std::nullopt},
        {"1e3", std::nullopt},
        {"0x1A", std::nullopt},
        {"٢٠١٩", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDecimalInteger(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace quillbrae
