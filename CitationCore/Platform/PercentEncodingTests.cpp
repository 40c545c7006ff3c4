/*
 * Checks the three encoders with tables of inputs and expected outputs, and prints each failing
 * case with its input. The cases cover kept and escaped punctuation, UTF-8 bytes, control bytes,
 * empty input and dot-only segments, both in paths and as single segments.
 */
#include "Platform/PercentEncoding.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Views into string literals, so the tables can be constexpr.
struct EncodingCase {
    std::string_view input;
    std::string_view expected;
};

TEST(PercentEncoding, PathKeepsSlashesAndThePathCharacters)
{
    // Space, ';', '?' and '#' are outside the path set. "é" in a UTF-8 source is two bytes, C3 and
    // A9, and each is escaped.
    constexpr EncodingCase cases[] = {
        {"10.1000/abc def", "10.1000/abc%20def"},
        {"10.1000/a;b?c#d", "10.1000/a%3Bb%3Fc%23d"},
        {"10.1002/(SICI)1097-4571:<3.0.CO;2-D>", "10.1002/(SICI)1097-4571:%3C3.0.CO%3B2-D%3E"},
        {"!$&'()*+,-./:=@_~", "!$&'()*+,-./:=@_~"},
        {"\"%[]\\^`{|}", "%22%25%5B%5D%5C%5E%60%7B%7C%7D"},
        {"10.1000/é", "10.1000/%C3%A9"},
        {std::string_view("a\x01\x7f", 3), "a%01%7F"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodedPath(c.input), c.expected) << c.input;
}

TEST(PercentEncoding, PathEscapesDotSegmentsSoAValueCannotClimb)
{
    // Only segments made wholly of dots are escaped: "..x" and "a..b" stay, and the empty segments
    // from "//" are kept.
    constexpr EncodingCase cases[] = {
        {"../../admin", "%2E%2E/%2E%2E/admin"},   {"10.1000/../x", "10.1000/%2E%2E/x"},
        {"10.1000/./x", "10.1000/%2E/x"},         {"..", "%2E%2E"},
        {"10.1000/..x/a..b", "10.1000/..x/a..b"}, {"10.1000//x/", "10.1000//x/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodedPath(c.input), c.expected) << c.input;
}

TEST(PercentEncoding, QueryComponentEscapesTheItemSeparatorsAndPlus)
{
    // "&", "=", "+", ";" and "#" are escaped while ":", "?", "/" and "@" stay. "%" itself becomes
    // "%25", so the output cannot be misread as an escape.
    constexpr EncodingCase cases[] = {
        {"Naïve Bayes: A Re-Examination!", "Na%C3%AFve%20Bayes:%20A%20Re-Examination!"},
        {"a&b=c+d;e#f", "a%26b%3Dc%2Bd%3Be%23f"},
        {"ISBN:978-0-14-044913-6", "ISBN:978-0-14-044913-6"},
        {"what? /where@/", "what?%20/where@/"},
        {"100%", "100%25"},
        {"C++ \"quoted\"", "C%2B%2B%20%22quoted%22"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodedQueryComponent(c.input), c.expected) << c.input;
}

TEST(PercentEncoding, PathSegmentKeepsOnlyTheUnreservedCharacters)
{
    // '/' and ':' are escaped so that a prefixed identifier stays one segment. "...x" is not made
    // only of dots, so it stays.
    constexpr EncodingCase cases[] = {
        {"DOI:10.1000/xyz", "DOI%3A10.1000%2Fxyz"},
        {"ARXIV:hep-th/9901001v2", "ARXIV%3Ahep-th%2F9901001v2"},
        {"PMID:123 456", "PMID%3A123%20456"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"!$&'()*+,;=@?#%", "%21%24%26%27%28%29%2A%2B%2C%3B%3D%40%3F%23%25"},
        {"DOI:10.1000/Müller", "DOI%3A10.1000%2FM%C3%BCller"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"...x", "...x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncodedPathSegment(c.input), c.expected) << c.input;
}

} // namespace
} // namespace quillbrae
