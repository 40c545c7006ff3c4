/*
 * GoogleTest cases for TextPattern: table-driven checks of leftmost matches, capture groups, all
 * matches and replacements, then error paths, the time limit and one pattern shared by threads.
 * Expected captures are compared whole, text plus byte range, so an offset mistake fails a row
 * even when the text is right.
 */
#include "Platform/TextPattern.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ::testing::PrintToString;

namespace quillbrae {

// gtest finds this printer through the namespace of TextCapture, so it must sit in quillbrae and
// not in the anonymous namespace. Failure messages then show the text and its half-open byte
// range.
static void PrintTo(const TextCapture& capture, std::ostream* out)
{
    *out << PrintToString(capture.text) << " [" << capture.begin << ", " << capture.end << ")";
}

namespace {

// Nested quantifiers over a run of "a" that ends in "b": exponential backtracking.
constexpr std::string_view kCatastrophicPattern = "(a+)+$";

// The final "b" makes "$" fail only after every way of splitting the 40 "a"s among the groups has
// been tried. That is far more work than a limit of 1 allows.
std::string catastrophicText()
{
    return std::string(40, 'a') + "b";
}

struct FirstMatchCase {
    std::string_view pattern;
    TextPatternOptions options;
    std::string_view text;
    std::optional<TextCapture> whole;
};

// In the first row, "See doi:" takes 8 bytes and the match runs 20 bytes to 28, taking the closing
// period because "." is in the class. In the heading row, "##" fails because "\s+" must follow the
// first "#". The match is therefore the second line from byte 11, with its newline taken by the
// trailing "\s*".
const FirstMatchCase kFirstMatchCases[] = {
    {R"(10\.\d{4,9}/[-._;()/:A-Za-z0-9]+)",
     {.caseInsensitive = true},
     "See doi:10.1038/NATURE12373.",
     TextCapture{"10.1038/NATURE12373.", 8, 28}},
    {"smith", {.caseInsensitive = true}, "SMITH", TextCapture{"SMITH", 0, 5}},
    {"smith", {}, "SMITH", std::nullopt},
    {"b+", {}, "\u00E9\u00E9bb", TextCapture{"bb", 4, 6}}, // offsets are bytes
    {"b",
     {},
     "a\xFF"
     "b",
     TextCapture{"b", 2, 3}}, // invalid bytes keep their place
    {"<title>(.*?)</title>",
     {.caseInsensitive = true, .dotMatchesLineSeparators = true},
     "<TITLE>a\nb</TITLE>",
     TextCapture{"<TITLE>a\nb</TITLE>", 0, 18}},
    {"<title>(.*?)</title>", {.caseInsensitive = true}, "<TITLE>a\nb</TITLE>", std::nullopt},
    {"^b$", {}, "a\nb\nc", std::nullopt},
    {"^b$", {.anchorsMatchLines = true}, "a\nb\nc", TextCapture{"b", 2, 3}},
    {"(?m)^\\s{0,3}#\\s+(.+?)\\s*#*\\s*$", {}, "## Section\n# Title\n", TextCapture{"# Title\n", 11, 19}},
    {"^$", {}, "", TextCapture{"", 0, 0}},
    {"a", {}, "", std::nullopt},
};

TEST(TextPattern, FindsTheLeftmostMatch)
{
    for (const auto& c : kFirstMatchCases) {
        const auto match = TextPattern{c.pattern, c.options}.firstMatch(c.text);
        const std::string row = std::string{c.pattern} + " in " + PrintToString(std::string{c.text});
        ASSERT_EQ(match.has_value(), c.whole.has_value()) << row;
        if (match) {
            EXPECT_EQ(match->whole(), *c.whole) << row;
        }
    }
}

TEST(TextPattern, ReportsCaptureGroupsAndAbsentOnes)
{
    const TextPattern arxiv{R"(arXiv:\s*(\d{4}\.\d{4,5})(v\d+)?)", {.caseInsensitive = true}};

    // Group 1 starts after the 11 bytes of "see ARXIV: " and ends at 21. Group 3 lies beyond the
    // three entries of captures, so group() throws instead of returning absent.
    const auto withVersion = arxiv.firstMatch("see ARXIV: 2101.01234v2 now");
    ASSERT_TRUE(withVersion);
    ASSERT_EQ(withVersion->captures.size(), 3u);
    EXPECT_EQ(withVersion->group(1), "2101.01234");
    EXPECT_EQ(withVersion->captures[1], (TextCapture{"2101.01234", 11, 21}));
    EXPECT_EQ(withVersion->group(2), "v2");

    const auto withoutVersion = arxiv.firstMatch("arXiv:2101.01234");
    ASSERT_TRUE(withoutVersion);
    EXPECT_EQ(withoutVersion->group(1), "2101.01234");
    EXPECT_EQ(withoutVersion->group(2), std::nullopt);
    EXPECT_THROW(withoutVersion->group(3), std::out_of_range);
}

TEST(TextPattern, ListsAllMatchesInTextOrder)
{
    // The first match starts after "ISBN " at byte 5 and runs 17 bytes to 22; the second starts
    // after " or " at 26.
    const TextPattern isbn{R"((?:97[89][-\s]?)?(?:\d[-\s]?){9}[\dXx])", {.caseInsensitive = true}};
    const auto matches = isbn.allMatches("ISBN 978-0-306-40615-7 or 0-306-40615-2.");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].whole(), (TextCapture{"978-0-306-40615-7", 5, 22}));
    EXPECT_EQ(matches[1].whole(), (TextCapture{"0-306-40615-2", 26, 39}));
    EXPECT_TRUE(isbn.allMatches("no digits").empty());
}

struct ReplaceCase {
    std::string_view pattern;
    TextPatternOptions options;
    std::string_view text;
    std::string_view replacementTemplate;
    std::string_view result;
};

// "Anderson" keeps its "And" because " and " needs whitespace on both sides. "ï" is one code point
// outside the class, so it becomes one space. In "$2 at \$$1" the backslash makes the first "$"
// literal.
const ReplaceCase kReplaceCases[] = {
    {R"(\s+and\s+|\s*&\s*)",
     {.caseInsensitive = true},
     "Smith AND Jones & Doe&Lee, Alexander Anderson",
     ";",
     "Smith;Jones;Doe;Lee, Alexander Anderson"},
    {R"([-\s])", {}, "978-0-306 40615-7", "", "9780306406157"},
    {"[^a-z0-9]+", {}, "na\u00EFve  bayes!", " ", "na ve bayes "},
    {"(\\w+)@(\\w+)", {}, "ann@host", "$2 at \\$$1", "host at $ann"},
    {"x", {}, "", "y", ""},
};

TEST(TextPattern, ReplacesEveryMatchByTheTemplate)
{
    for (const auto& c : kReplaceCases) {
        EXPECT_EQ(TextPattern(c.pattern, c.options).replacingAll(c.text, c.replacementTemplate), c.result)
            << c.pattern << " in " << PrintToString(std::string{c.text});
    }
}

TEST(TextPattern, RejectsProgrammingErrors)
{
    EXPECT_THROW(TextPattern{"(unclosed"}, std::invalid_argument);
    EXPECT_THROW(TextPattern{"a{2,1}"}, std::invalid_argument);
    // The extra parentheses stop the commas inside the braces from splitting the macro arguments.
    EXPECT_THROW((TextPattern{"a", {}, 0}), std::invalid_argument);
    EXPECT_THROW(TextPattern{"(a)"}.replacingAll("a", "$2"), std::invalid_argument);
}

TEST(TextPattern, ATimeOutCountsAsNoMatch)
{
    const TextPattern pattern{kCatastrophicPattern, {}, 1};
    const std::string text = catastrophicText();
    EXPECT_EQ(pattern.firstMatch(text), std::nullopt);
    EXPECT_TRUE(pattern.allMatches(text).empty());
    EXPECT_EQ(pattern.replacingAll(text, "x"), text);
}

TEST(TextPattern, MatchesFoundBeforeATimeOutAreKept)
{
    // "x" matches at byte 0. The search for a second match then meets the nested quantifiers and
    // times out, so one match is kept and only the "x" is replaced.
    const TextPattern pattern{"x|(a+)+$", {}, 1};
    const std::string text = "x" + catastrophicText();
    const auto matches = pattern.allMatches(text);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].whole(), (TextCapture{"x", 0, 1}));
    EXPECT_EQ(pattern.replacingAll(text, "y"), "y" + catastrophicText());
}

TEST(TextPattern, OneCompiledPatternServesManyThreads)
{
    static const TextPattern pmid{R"(PMID:?\s*(\d{1,8}))", {.caseInsensitive = true}};
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread looks for numbers of its own (t * 1000 + i), so a result crossing between
        // threads shows up as a wrong group 1 and counts as a failure.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                const std::string number = std::to_string(t * 1000 + i);
                const auto match = pmid.firstMatch("text pmid " + number + " more");
                if (!match || match->group(1) != number)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace quillbrae
