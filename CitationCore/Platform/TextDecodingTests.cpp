/*
 * Table-driven GoogleTest checks of the text decoding functions. Each case table pairs input bytes
 * with the expected result: validity, repaired text, decoded text and encoding, or code-page text.
 * Each test loops over its own table. Failure messages print the input as an escaped std::string,
 * so a failing row can be told apart. The repair and decoding tests also check that every text
 * they get back is well-formed UTF-8.
 */
#include "Platform/TextDecoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using namespace std::string_view_literals;
using ::testing::PrintToString;

struct ValidityCase {
    std::string_view bytes;
    bool valid;
};

// The "sv" literals keep their full length, so the embedded NUL in "a\0b" stays inside the checked
// bytes; read as a C string, that row would stop after "a".
constexpr ValidityCase kValidityCases[] = {
    {""sv, true},
    {"abc"sv, true},
    {"caf\u00E9"sv, true},
    {"\U0001F469\u200D\U0001F469\u200D\U0001F467"sv, true},
    {"a\0b"sv, true}, // NUL is a character
    {"\xEF\xBF\xBE"sv, true}, // U+FFFE: a noncharacter, still well-formed
    {"\xC3"sv, false}, // truncated
    {"\x80"sv, false}, // stray continuation byte
    {"\xC0\xAF"sv, false}, // overlong "/"
    {"\xED\xA0\x80"sv, false}, // surrogate
    {"\xF4\x90\x80\x80"sv, false}, // beyond U+10FFFF
    {"ok\xFF"sv, false},
};

TEST(TextDecoding, ValidatesUTF8)
{
    for (const auto& c : kValidityCases)
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid) << PrintToString(std::string{c.bytes});
}

struct RepairCase {
    std::string_view bytes;
    std::string_view repaired;
};

// A replacement covers the longest prefix that could still begin a valid sequence. "\xE2\x82" is a
// cut three-byte sequence and gives one U+FFFD. "\xF0" may not be followed by "\x80", and "\xED"
// may not be followed by "\xA0", so in those rows each of the three bytes gets its own U+FFFD.
constexpr RepairCase kRepairCases[] = {
    {"caf\u00E9"sv, "caf\u00E9"sv},
    {"a\xFF"
     "b"sv,
     "a\uFFFD"
     "b"sv},
    {"\xC3"sv, "\uFFFD"sv},
    {"\xE2\x82"
     "x"sv,
     "\uFFFDx"sv}, // one replacement for the truncated sequence
    {"\xF0\x80\x80"sv, "\uFFFD\uFFFD\uFFFD"sv}, // no valid prefix: one per byte
    {"\xED\xA0\x80"sv, "\uFFFD\uFFFD\uFFFD"sv},
    {""sv, ""sv},
};

TEST(TextDecoding, ReplacesEachIllFormedSequenceWithOneReplacementCharacter)
{
    for (const auto& c : kRepairCases) {
        const std::string repaired = replacingInvalidUTF8(c.bytes);
        EXPECT_EQ(repaired, c.repaired) << PrintToString(std::string{c.bytes});
        EXPECT_TRUE(isValidUTF8(repaired)) << PrintToString(std::string{c.bytes});
    }
}

struct DecodingCase {
    std::string_view bytes;
    std::string_view text;
    TextEncoding encoding;
};

// In the third UTF-16 row the little-endian units 0xD83D and 0xDE00 form one surrogate pair and
// decode to U+1F600. In the rows that fall through, the two mark bytes are read as Windows-1252
// characters (U+00FF, U+00FE), and a zero byte stays a NUL in the text.
constexpr DecodingCase kDecodingCases[] = {
    {""sv, ""sv, TextEncoding::utf8},
    {"caf\xC3\xA9"sv, "caf\u00E9"sv, TextEncoding::utf8},
    {"\xEF\xBB\xBF"
     "caf\xC3\xA9"sv,
     "caf\u00E9"sv, TextEncoding::utf8},
    // A UTF-8 mark settles the encoding even when a byte later on is bad.
    {"\xEF\xBB\xBF"
     "a\xFF"
     "b"sv,
     "a\uFFFD"
     "b"sv,
     TextEncoding::utf8},
    {"\xEF\xBB\xBF"sv, ""sv, TextEncoding::utf8},
    {"\xFF\xFE"
     "a\0\xE9\0"sv,
     "a\u00E9"sv, TextEncoding::utf16LittleEndian},
    {"\xFE\xFF"
     "\0a\0\xE9"sv,
     "a\u00E9"sv, TextEncoding::utf16BigEndian},
    {"\xFF\xFE"
     "=\xD8\x00\xDE"sv,
     "\U0001F600"sv, TextEncoding::utf16LittleEndian},
    {"\xFF\xFE\0\0"
     "a\0\0\0"sv,
     "a"sv, TextEncoding::utf32LittleEndian},
    {"\0\0\xFE\xFF"
     "\0\0\0a"sv,
     "a"sv, TextEncoding::utf32BigEndian},
    // A UTF-16 mark whose text does not decode (unpaired surrogate, odd length) falls through.
    {"\xFF\xFE\x00\xD8"
     "a\0"sv,
     "\u00FF\u00FE\0\u00D8"
     "a\0"sv,
     TextEncoding::windows1252},
    {"\xFF\xFE"
     "a"sv,
     "\u00FF\u00FE"
     "a"sv,
     TextEncoding::windows1252},
    {"\x93quoted\x94 \x80"sv, "\u201Cquoted\u201D \u20AC"sv, TextEncoding::windows1252},
    {"caf\xE9"sv, "caf\u00E9"sv, TextEncoding::windows1252},
    {"\xC3\x28"sv, "\u00C3("sv, TextEncoding::windows1252},
    {"\xC0\xAF"sv, "\u00C0\u00AF"sv, TextEncoding::windows1252},
    {"\xED\xA0\x80"sv, "\u00ED\u00A0\u20AC"sv, TextEncoding::windows1252},
    // Bytes that Windows-1252 leaves undefined go on to ISO Latin-1.
    {"\x81\xE9"sv, "\u0081\u00E9"sv, TextEncoding::isoLatin1},
    {"\x9D\x80"sv, "\u009D\u0080"sv, TextEncoding::isoLatin1},
};

TEST(TextDecoding, DecodesFileBytesInTheFixedOrder)
{
    for (const auto& c : kDecodingCases) {
        const auto decoded = decodeFileText(c.bytes);
        ASSERT_TRUE(decoded.has_value()) << PrintToString(std::string{c.bytes});
        EXPECT_EQ(decoded->text, c.text) << PrintToString(std::string{c.bytes});
        EXPECT_EQ(decoded->encoding, c.encoding) << PrintToString(std::string{c.bytes});
        EXPECT_TRUE(isValidUTF8(decoded->text)) << PrintToString(std::string{c.bytes});
    }
}

// Prefixes cut inside a character: the partial character is dropped and the encoding kept.
constexpr DecodingCase kDecodingPrefixCases[] = {
    {"caf\xC3"sv, "caf"sv, TextEncoding::utf8},
    {"a\xE2\x82"sv, "a"sv, TextEncoding::utf8},
    {"a\xF0\x9F\x98"sv, "a"sv, TextEncoding::utf8},
    {"a\xE2\x82\xAC"sv, "a\u20AC"sv, TextEncoding::utf8},
    {"\xFF\xFE"
     "a\0\xE9"sv,
     "a"sv, TextEncoding::utf16LittleEndian},
    {"\xFF\xFE"
     "a\0=\xD8"sv,
     "a"sv, TextEncoding::utf16LittleEndian},
    {"\xFE\xFF"
     "\0a\xD8="sv,
     "a"sv, TextEncoding::utf16BigEndian},
    {"\xFF\xFE\0\0"
     "a\0\0\0b\0"sv,
     "a"sv, TextEncoding::utf32LittleEndian},
    // A single-byte text loses nothing but a last byte that looks like a lead byte.
    {"caf\xE9"sv, "caf"sv, TextEncoding::utf8},
    {"caf\xE9!"sv, "caf\u00E9!"sv, TextEncoding::windows1252},
};

// The last two rows show when a cut is assumed. A final "\xE9" is a three-byte lead that may have
// been cut, so it is dropped and the text stays UTF-8. Followed by "!" it cannot be a cut
// sequence, so UTF-8 fails and the whole text reads as Windows-1252. The UTF-16 rows lose a lone
// trailing byte or an unpaired high surrogate; the UTF-32 row loses a two-byte unfinished unit.
TEST(TextDecoding, DecodesAPrefixWithoutItsCutCharacter)
{
    for (const auto& c : kDecodingPrefixCases) {
        const auto decoded = decodeFileTextPrefix(c.bytes);
        ASSERT_TRUE(decoded.has_value()) << PrintToString(std::string{c.bytes});
        EXPECT_EQ(decoded->text, c.text) << PrintToString(std::string{c.bytes});
        EXPECT_EQ(decoded->encoding, c.encoding) << PrintToString(std::string{c.bytes});
    }
}

struct CodePageCase {
    std::string_view bytes;
    int codePage;
    std::optional<std::string_view> text;
};

// Page 932 is double-byte: "\x93\xFA" and "\x96\x7B" are one character each, while a "\x93" with
// nothing after it becomes U+FFFD. The last row expects no result for page 4242.
const CodePageCase kCodePageCases[] = {
    {"\x93quoted\x94 \x80"sv, 1252, "\u201Cquoted\u201D \u20AC"sv},
    {"\xCF\xF0\xE8\xE2\xE5\xF2"sv, 1251, "\u041F\u0440\u0438\u0432\u0435\u0442"sv},
    {"\x93\xFA\x96\x7B"sv, 932, "\u65E5\u672C"sv},
    {"caf\x8E"sv, 10000, "caf\u00E9"sv},
    // A lead byte of a double-byte page with nothing after it.
    {"a\x93"sv, 932, "a\uFFFD"sv},
    {"abc"sv, 4242, std::nullopt},
};

TEST(TextDecoding, DecodesNumberedCodePages)
{
    for (const auto& c : kCodePageCases) {
        const std::optional<std::string> decoded = decodeCodePage(c.bytes, c.codePage);
        // Presence is asserted first, so *decoded is only read when a result was both expected and
        // returned.
        ASSERT_EQ(decoded.has_value(), c.text.has_value()) << c.codePage << " " << PrintToString(std::string{c.bytes});
        if (c.text) {
            EXPECT_EQ(*decoded, *c.text) << c.codePage << " " << PrintToString(std::string{c.bytes});
        }
    }
}

} // namespace
} // namespace quillbrae
