/*
 * Holds JSONTextWriter to the platform encoder byte for byte. Each sample string and number is
 * written both ways and the results compared, and invalid UTF-8 is expected to throw
 * JSONWriteError.
 */
#include "Platform/JSONTextWriter.h"

#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace quillbrae {
namespace {

using ::testing::PrintToString;

// Runs the given write against a writer over a fresh string and returns what it appended.
std::string written(auto write)
{
    std::string out;
    JSONTextWriter writer{out};
    write(writer);
    return out;
}

// One entry for each escape rule: '/', quote and backslash, the named control escapes, an embedded
// NUL with other low bytes, and multibyte and separator characters that must come out as the
// encoder writes them.
constexpr std::string_view kStrings[] = {
    "",
    "plain",
    "A/B",
    "quote \" and backslash \\",
    "\b\f\n\r\t",
    std::string_view{"\0\x01\x1f\x7f", 4},
    "Müller",
    "e\u0301",
    "\U0001F469\u200D\U0001F467",
    "\u2028\u2029",
    "</script>",
};

TEST(JSONTextWriter, WritesStringsAsTheEncoderDoes)
{
    for (const std::string_view text : kStrings) {
        EXPECT_EQ(written([&](JSONTextWriter& w) { w.string(text); }),
                  encodeCanonicalJSON(nlohmann::json(std::string{text})))
            << PrintToString(std::string{text});
    }
}

TEST(JSONTextWriter, RefusesInvalidUTF8)
{
    for (const std::string_view text :
         {std::string_view{"\xFF"}, std::string_view{"a\xC3"}, std::string_view{"\xED\xA0\x80"}}) {
        std::string out;
        EXPECT_THROW(JSONTextWriter{out}.string(text), JSONWriteError) << PrintToString(std::string{text});
    }
}

TEST(JSONTextWriter, WritesNumbersAsTheEncoderDoes)
{
    std::vector<double> doubles = {0.0,       -0.0,      0.5,          2.0,
                                   -7.25,     1e15,      1e16,         1e-4,
                                   1e-5,      1e300,     5e-324,       std::numeric_limits<double>::max(),
                                   0.1 + 0.2, 1.0 / 3.0, 123456789.125};
    // A fixed seed gives the same 2000 random bit patterns on every run. Non-finite patterns are
    // dropped, since number() needs a finite value.
    std::mt19937_64 random{2024};
    for (int i = 0; i < 2000; ++i) {
        double value = 0;
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            doubles.push_back(value);
    }
    for (const double value : doubles)
        EXPECT_EQ(JSONTextWriter::numberText(value), encodeCanonicalJSON(nlohmann::json(value))) << value;

    // The int64 extremes check that integer() keeps the sign and every digit.
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-7}, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()})
        EXPECT_EQ(written([&](JSONTextWriter& w) { w.integer(value); }), encodeCanonicalJSON(nlohmann::json(value)));
}

} // namespace
} // namespace quillbrae
