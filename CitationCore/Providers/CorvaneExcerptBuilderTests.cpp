/*
 * Tests for the excerpt cutter and for LLMExtractionInput, which applies it with the default
 * limits and compares its fields. Long texts are built from position digits, so a test can name
 * the exact characters a cut should keep.
 */
#include "Providers/CorvaneExcerptBuilder.h"

#include "Platform/Text.h"
#include "Providers/LLMExtractionInput.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbrae {
namespace {

// `count` characters, each the digit of its position modulo 10, so that a cut shows where it fell.
std::string digits(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>('0' + i % 10);
    return text;
}

// Each case trims to nothing, including one made only of Unicode spaces outside ASCII, so no
// excerpt is produced.
TEST(CorvaneExcerptBuilderTest, AbsentOrBlankTextGivesNoExcerpts)
{
    const std::optional<std::string> texts[] = {std::nullopt, "", " \t\n\r\n ", "\u00A0\u3000\u2028"};
    for (const auto& text : texts)
        EXPECT_TRUE(CorvaneExcerptBuilder::excerpts(text, 4000, 2000).empty()) << text.value_or("<absent>");
}

// 6000 characters equal 4000 + 2000, so the tail check 2000 < 6000 - 4000 fails and the text stays
// whole.
TEST(CorvaneExcerptBuilderTest, TextUpToTheSumOfBothLimitsIsSentWhole)
{
    const std::string exact = digits(6000);
    EXPECT_EQ(CorvaneExcerptBuilder::excerpts(exact, 4000, 2000),
              (std::vector<CorvaneExcerpt>{{.kind = "full", .page = 1, .text = exact}}));

    // Surrounding white space is trimmed first and does not count.
    const std::string inner = digits(5990);
    // The raw text has 6010 characters, more than both limits together, but only the 5990 left
    // after trimming count, so it stays whole.
    EXPECT_EQ(CorvaneExcerptBuilder::excerpts(std::string(10, ' ') + inner + std::string(10, '\n'), 4000, 2000),
              (std::vector<CorvaneExcerpt>{{.kind = "full", .page = 1, .text = inner}}));
}

// The "X" at position 4000 is the only character in neither excerpt. The last 2000 digits restart
// at 0, so the tail equals digits(2000).
TEST(CorvaneExcerptBuilderTest, LongerTextIsCutIntoHeadAndTailLeavingOutTheMiddle)
{
    std::string text = digits(4000) + "X" + digits(2000);
    const auto excerpts = CorvaneExcerptBuilder::excerpts(text, 4000, 2000);
    ASSERT_EQ(excerpts.size(), 2u);
    EXPECT_EQ(excerpts[0], (CorvaneExcerpt{.kind = "head", .page = 1, .text = digits(4000)}));
    EXPECT_EQ(excerpts[1], (CorvaneExcerpt{.kind = "tail", .page = std::nullopt, .text = digits(2000)}));
}

// The text is 10 user-perceived characters but many more code points and bytes. With limits 2 and
// 2 each excerpt must keep multi-code-point characters whole.
TEST(CorvaneExcerptBuilderTest, CutsNeverSplitACharacterOfSeveralCodePoints)
{
    const std::string accented = "e\u0301"; // e + combining acute accent
    const std::string flag = "\U0001F1EB\U0001F1F7"; // two regional indicators
    const std::string waving = "\U0001F44B\U0001F3FD"; // hand with a skin-tone modifier
    const std::string text = accented + flag + "middle" + waving + accented;
    const auto excerpts = CorvaneExcerptBuilder::excerpts(text, 2, 2);
    ASSERT_EQ(excerpts.size(), 2u);
    EXPECT_EQ(excerpts[0].text, accented + flag);
    EXPECT_EQ(excerpts[1].text, waving + accented);
    EXPECT_EQ(graphemeCount(text), 10u);
}

// Only the whole text is trimmed. The head "ab " and the tail " gh" keep the spaces at their cut
// edges.
TEST(CorvaneExcerptBuilderTest, HeadAndTailAreNotTrimmedAgain)
{
    const auto excerpts = CorvaneExcerptBuilder::excerpts("ab cdef gh", 3, 3);
    ASSERT_EQ(excerpts.size(), 2u);
    EXPECT_EQ(excerpts[0].text, "ab ");
    EXPECT_EQ(excerpts[1].text, " gh");
}

// Adding these limits would wrap around, but headChars < 3 already fails, so "abc" is sent whole.
TEST(CorvaneExcerptBuilderTest, LimitsWhoseSumWouldOverflowSendTheWholeText)
{
    const std::size_t huge = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(CorvaneExcerptBuilder::excerpts("abc", huge, huge),
              (std::vector<CorvaneExcerpt>{{.kind = "full", .page = 1, .text = "abc"}}));
}

// 6001 digits exceed the default 4000 + 2000 by one, so fromText yields a head of 4000 characters
// and a tail of 2000. An absent text yields no excerpts.
TEST(LLMExtractionInputTest, TextIsCutWithTheDefaultLimits)
{
    const auto input =
        LLMExtractionInput::fromText("d1", "paper.pdf", "com.adobe.pdf", std::nullopt, std::nullopt, {}, digits(6001));
    ASSERT_EQ(input.excerpts.size(), 2u);
    EXPECT_EQ(input.excerpts[0].text, digits(4000));
    EXPECT_EQ(graphemeCount(input.excerpts[1].text), 2000u);
    EXPECT_TRUE(LLMExtractionInput::fromText("d1", "a", "b", {}, {}, {}, std::nullopt).excerpts.empty());
}

// A precomposed and a decomposed accent in the filename still compare equal. A dropped page, an
// extra PMID, or an empty author where none was given each make the inputs differ.
TEST(LLMExtractionInputTest, EqualityComparesEveryFieldAndCanonicalEquivalence)
{
    const LLMExtractionInput base{"d1",
                                  "caf\u00E9.pdf",
                                  "com.adobe.pdf",
                                  "Title",
                                  std::nullopt,
                                  CorvaneIdentifiers{.doi = "10.1/x"},
                                  {{.kind = "full", .page = 1, .text = "t"}}};
    LLMExtractionInput decomposed = base;
    decomposed.filename = "cafe\u0301.pdf";
    EXPECT_EQ(base, decomposed);

    LLMExtractionInput otherPage = base;
    otherPage.excerpts[0].page = std::nullopt;
    LLMExtractionInput otherIdentifier = base;
    otherIdentifier.identifiers.pmid = "123";
    LLMExtractionInput presentAuthor = base;
    presentAuthor.embeddedAuthor = "";
    for (const auto& other : {otherPage, otherIdentifier, presentAuthor})
        EXPECT_NE(base, other);
}

} // namespace
} // namespace quillbrae
