/*
 * Table-driven checks of the three shared text rules, each case naming its text in quotes when it
 * fails. The blank cases set Unicode white space and line breaks against format characters,
 * combining marks and stray bytes. The SHA-256 cases cover letter case, fullwidth digits, length,
 * combining marks and cut UTF-8. The path cases set ordinary odd names against empty, "." and ".."
 * pieces.
 */
#include "Workbench/WorkbenchTextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrae {
namespace {

struct TextCase {
    std::string text;
    bool expected;
};

TEST(WorkbenchTextRules, NonBlankTextNeedsACharacterBeyondWhiteSpaceAndLineBreaks)
{
    // Unicode spaces and line separators count as blank. A zero-width space, a lone combining mark
    // and an invalid byte each count as content.
    const TextCase cases[] = {
        {"", false},
        {"   ", false},
        {" \t\n\r\v\f", false},
        {"\u0085", false}, // next line
        {"\u00A0\u2003\u3000", false}, // no-break, em and ideographic spaces
        {"\u2028\u2029", false}, // line and paragraph separators
        {"a", true},
        {"  x  ", true},
        {"\u200B", true}, // zero-width space is a format character, not a separator
        {"\u0301", true},
        {"\xFF", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNonBlankText(c.text), c.expected) << '"' << c.text << '"';
}

// A fixed sample of 64 lower-case digits that the SHA-256 cases vary from.
const std::string kLowerHash = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

std::string repeated(std::string_view piece, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

TEST(WorkbenchTextRules, SHA256TextIsSixtyFourHexadecimalCharactersOfAnyCase)
{
    // The same digits in upper case, which the rule accepts.
    std::string upper = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
    std::string withG = kLowerHash;
    // Changes only index 10, so the length stays 64 and the failure comes from the letter alone.
    withG[10] = 'g';
    // 63 digits, then "a" followed by a combining acute accent; the mark fails as a digit of its
    // own.
    std::string withCombiningMark = kLowerHash.substr(0, 63) + "a\u0301";
    // 61 ASCII digits and 3 fullwidth digits make 64 digits in all.
    std::string withFullwidth = kLowerHash.substr(0, 61) + "\uFF10\uFF21\uFF46"; // "0", "A", "f"
    const TextCase cases[] = {
        {kLowerHash, true},
        {upper, true},
        {withFullwidth, true},
        {repeated("\uFF19", 64), true},
        {"", false},
        {kLowerHash.substr(0, 63), false},
        {kLowerHash + "0", false},
        {withG, false},
        {withCombiningMark, false}, // 64 characters, but the last is two code points
        {kLowerHash.substr(0, 63) + "\uFF27", false}, // fullwidth "G"
        {kLowerHash.substr(0, 63) + " ", false},
        {" " + kLowerHash, false},
        {kLowerHash.substr(0, 63) + "\xEF\xBC", false}, // cut in the middle of a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSHA256Text(c.text), c.expected) << '"' << c.text << '"';
}

TEST(WorkbenchTextRules, NormalizedSHA256TextIsAsciiLowerCase)
{
    std::string mixed = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
    // The upper-case hash normalises to the lower-case sample.
    EXPECT_EQ(normalizedSHA256Text(mixed), kLowerHash);
    // The fullwidth "0", "A" and "f" come back as "0af".
    EXPECT_EQ(normalizedSHA256Text(kLowerHash.substr(0, 61) + "\uFF10\uFF21\uFF46"), kLowerHash.substr(0, 61) + "0af");
    EXPECT_EQ(normalizedSHA256Text("abc"), std::nullopt);
}

TEST(WorkbenchTextRules, RelativePathRule)
{
    // Backslashes, "~", drive letters and "..." are ordinary names; only "/" separates pieces.
    const TextCase cases[] = {
        {"figures/plot.png", true},
        {"plot.png", true},
        {"a\\b", true},
        {"~/notes.txt", true},
        {"c:/x", true},
        {"...", true},
        {".hidden/file", true},
        {"", false},
        {"/", false},
        {"/etc/passwd", false},
        {"figures/", false},
        {"figures//plot.png", false},
        {"./plot.png", false},
        {"figures/./plot.png", false},
        {"..", false},
        {"../plot.png", false},
        {"figures/..", false},
        {".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isRelativePath(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace quillbrae
