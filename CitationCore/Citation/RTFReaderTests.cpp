/*
 * Checks RTFReader::read against a table of inputs by comparing the title, author and text it
 * returns. Further tests cover deep nesting read without recursion, memory that must not grow with
 * the number of groups, and cancellation. Each failure message carries the case's name so a broken
 * row can be found in the loop.
 */
#include "Citation/RTFReader.h"

#include "PeakResidentMemory.h"
#include "Platform/Cancellation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

// One row of the table: `name` tags failures, `rtf` is the whole input, and `expected` holds
// optional title and author, so an absent title (nullopt) and an empty title ("") are told apart.
struct RTFCase {
    std::string_view name;
    std::string_view rtf;
    OfficeDocument expected;
};

const RTFCase kRTFCases[] = {
    {"information group and body",
     R"({\rtf1\ansi{\info{\title My Title}{\author Ada Lovelace}}Hello world.\par})",
     {"My Title", "Ada Lovelace", "Hello world.\n"}},
    {"tables of fonts and colours are no text",
     R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}}{\colortbl;\red0\green0\blue0;}\f0\fs24 Body})",
     {std::nullopt, std::nullopt, "Body"}},
    {"other information is no text",
     R"({\rtf1{\info{\subject S}{\operator O}{\creatim\yr2020\mo1}}x})",
     {std::nullopt, std::nullopt, "x"}},
    {"an empty title is still a title", R"({\rtf1{\info{\title}}})", {"", std::nullopt, ""}},
    {"an author alone", R"({\rtf1{\info{\author Jane Doe}}})", {std::nullopt, "Jane Doe", ""}},
    {"title outside the information group", R"({\rtf1{\title T}x})", {std::nullopt, std::nullopt, "Tx"}},
    {"escaped bytes in Windows-1252",
     R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93q\'94})",
     {std::nullopt, std::nullopt, "caf\u00E9 \u201Cq\u201D"}},
    {"escaped bytes in another code page",
     R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})",
     {std::nullopt, std::nullopt, "\u041F\u0440\u0438"}},
    {"a double-byte code page",
     R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})",
     {std::nullopt, std::nullopt, "\u65E5\u672C"}},
    {"an unknown code page reads as Windows-1252",
     R"({\rtf1\ansi\ansicpg4242 \'e9})",
     {std::nullopt, std::nullopt, "\u00E9"}},
    {"Mac OS Roman", R"({\rtf1\mac caf\'8e})", {std::nullopt, std::nullopt, "caf\u00E9"}},
    {"unicode escapes skip their stand-in",
     R"({\rtf1\ansi\uc1 \u8220?quoted\u8221?})",
     {std::nullopt, std::nullopt, "\u201Cquoted\u201D"}},
    {"a stand-in after formatting words",
     R"({\rtf1\ansi\u8220\loch\f0 \'93x})",
     {std::nullopt, std::nullopt, "\u201Cx"}},
    {"two stand-in bytes", R"({\rtf1\uc2\u26085\'93\'fa!})", {std::nullopt, std::nullopt, "\u65E5!"}},
    {"no stand-in", R"({\rtf1\uc0\u233 x})", {std::nullopt, std::nullopt, "\u00E9x"}},
    {"stand-ins end with their group", R"({\rtf1{\uc3\u233 a}bc})", {std::nullopt, std::nullopt, "\u00E9bc"}},
    {"negative values above 32767", R"({\rtf1\u-32768?\u-1?})", {std::nullopt, std::nullopt, "\u8000\uFFFF"}},
    {"a surrogate pair in negative values", R"({\rtf1\u-10179?\u-8704?})", {std::nullopt, std::nullopt, "\U0001F600"}},
    {"a lone high surrogate", R"({\rtf1\u-10179?x})", {std::nullopt, std::nullopt, "\uFFFDx"}},
    {"a lone low surrogate", R"({\rtf1\u-8704?x})", {std::nullopt, std::nullopt, "\uFFFDx"}},
    {"values beyond 16 bits",
     R"({\rtf1\u-70000?\u70000?\u99999999999999999999?})",
     {std::nullopt, std::nullopt, "\uFFFD\uFFFD\uFFFD"}},
    {"a title in escapes",
     R"({\rtf1{\info{\title Caf\'e9 \u8212? \u-10179?\u-8704?}}})",
     {"Caf\u00E9 \u2014 \U0001F600", std::nullopt, ""}},
    {"ignorable destinations",
     R"({\rtf1{\*\generator Writer;}{\*\unknown x}Text})",
     {std::nullopt, std::nullopt, "Text"}},
    {"fields show their result",
     R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})",
     {std::nullopt, std::nullopt, "link"}},
    {"pictures with binary data", "{\\rtf1 a{\\pict\\bin3 {}}}b}", {std::nullopt, std::nullopt, "ab"}},
    {"escaped symbols", R"({\rtf1 a\{b\}c\\d\~e\-f\_g})", {std::nullopt, std::nullopt, "a{b}c\\d\u00A0ef\u2011g"}},
    {"words that stand for characters",
     R"({\rtf1 a\tab b\line c\emdash d\endash e\bullet\lquote\rquote\ldblquote\rdblquote})",
     {std::nullopt, std::nullopt, "a\tb\nc\u2014d\u2013e\u2022\u2018\u2019\u201C\u201D"}},
    {"line breaks in the file only wrap", "{\\rtf1 a\nb\r\nc\\\nd}", {std::nullopt, std::nullopt, "abc\nd"}},
    {"text after the document is not read", R"({\rtf1 abc}def)", {std::nullopt, std::nullopt, "abc"}},
    {"an unclosed document", R"({\rtf1 abc)", {std::nullopt, std::nullopt, "abc"}},
    {"a cut escape", "{\\rtf1 a\\'4", {std::nullopt, std::nullopt, "a4"}},
    {"a cut control word", "{\\rtf1 a\\", {std::nullopt, std::nullopt, "a"}},
    {"a malformed escape", R"({\rtf1 a\'zzb})", {std::nullopt, std::nullopt, "azzb"}},
};

// Title, author and text are compared one by one, so a failure names the field that differs.
TEST(RTFReader, ReadsInformationAndText)
{
    for (const auto& c : kRTFCases) {
        const OfficeDocument document = RTFReader::read(c.rtf, {});
        EXPECT_EQ(document.title, c.expected.title) << c.name;
        EXPECT_EQ(document.author, c.expected.author) << c.name;
        EXPECT_EQ(document.text, c.expected.text) << c.name;
    }
}

// 100,000 open braces would exhaust the call stack if each group were a recursive call.
TEST(RTFReader, ReadsDeeplyNestedGroupsWithoutRecursion)
{
    constexpr std::size_t depth = 100'000;
    const std::string closed = "{\\rtf1 " + std::string(depth, '{') + "deep" + std::string(depth, '}') + "}";
    EXPECT_EQ(RTFReader::read(closed, {}).text, "deep");

    // The groups never close: the read ends at the end of the bytes, and the lone high surrogate
    // before "x" still becomes U+FFFD.
    const std::string unclosed = "{\\rtf1 " + std::string(depth, '{') + "\\u-10179?x";
    EXPECT_EQ(RTFReader::read(unclosed, {}).text, "\uFFFDx");
}

// Reserving first builds the multi-megabyte inputs below with one allocation.
std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t index = 0; index < times; ++index)
        text += piece;
    return text;
}

// Hostile nesting: each group once held a copy of its parent's state, so a file of braces took
// sixteen times its size in memory (two gigabytes for the largest file that is read).
TEST(RTFReader, ReadsDeepGroupsThatChangeNothingWithoutMemoryPerGroup)
{
    // Four million groups; the cases build inputs of a few megabytes, well under the 16-megabyte
    // bound checked below.
    constexpr std::size_t depth = 4'000'000;
    const struct {
        std::string_view name;
        std::string rtf;
        std::string_view text;
    } cases[] = {
        {"braces", "{\\rtf1 " + std::string(depth, '{') + "deep" + std::string(depth, '}') + "}", "deep"},
        {"ignorable destinations", "{\\rtf1 a" + repeated("{\\*", depth) + "hidden", "a"},
        {"one stand-in count", "{\\rtf1 " + repeated("{\\uc2", depth) + "\\u233 abc", "\u00E9c"},
    };
    for (const auto& c : cases) {
        // The peak is a high-water mark, and the input is built before it is taken. Growth
        // therefore counts only memory the read itself needs beyond anything used earlier in the
        // process.
        const long peakBefore = testing::peakResidentKilobytes();
        const OfficeDocument document = RTFReader::read(c.rtf, {});
        const long growth = testing::peakResidentKilobytes() - peakBefore;
        EXPECT_EQ(document.text, c.text) << c.name;
        // 16 * 1024 kilobytes is 16 megabytes, about four bytes per group at this depth.
        EXPECT_LT(growth, 16 * 1024) << c.name << " (kilobytes)";
    }
}

// The stop is requested before the call, so the read must throw rather than return. 1 << 20 gives
// 1,048,576 bytes of text to read.
TEST(RTFReader, StopsWhenCancelled)
{
    std::stop_source source;
    source.request_stop();
    const std::string longText = "{\\rtf1 " + std::string(std::size_t{1} << 20, 'a') + "}";
    EXPECT_THROW(RTFReader::read(longText, source.get_token()), CancellationError);
}

} // namespace
} // namespace quillbrae
