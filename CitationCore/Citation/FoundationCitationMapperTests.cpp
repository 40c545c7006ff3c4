/*
 * Tests that the mapper refuses answers without a usable title, keeps the given values unchanged
 * and splits author strings, and checks the citation key that results.
 */
#include "Citation/FoundationCitationMapper.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(FoundationCitationMapper, AnswerWithoutAUsableTitleGivesNoCitation)
{
    // Absent, empty, and whitespace-only titles, including the ideographic space U+3000, all give
    // no citation.
    const std::optional<std::string> titles[] = {std::nullopt, "", " \n\t\u3000 "};
    for (const auto& title : titles)
        EXPECT_EQ(FoundationCitationMapper::citation(title, {"Jane Smith"}, 2020, "10.1/x", "Venue"), std::nullopt)
            << title.value_or("(absent)");
}

TEST(FoundationCitationMapper, KeepsValuesAsGivenAndSplitsAuthorNames)
{
    const auto citation =
        FoundationCitationMapper::citation("  Deep Nets \n", {"Jane A. Smith and John Doe", " ", "Li, Wei"}, 12345,
                                           "https://doi.org/10.1000/XYZ", "Journal of Things");
    ASSERT_TRUE(citation);
    EXPECT_EQ(citation->type, "document");
    EXPECT_EQ(citation->title, "  Deep Nets \n");
    // The blank " " name adds no author, and "Li, Wei" is read family name first.
    EXPECT_EQ(citation->authors, (std::vector<CitationAuthor>{{"Smith", "Jane A."}, {"Doe", "John"}, {"Li", "Wei"}}));
    EXPECT_EQ(citation->year, 12345);
    EXPECT_EQ(citation->doi, "https://doi.org/10.1000/XYZ");
    EXPECT_EQ(citation->containerTitle, "Journal of Things");
    EXPECT_EQ(citation->publisher, std::nullopt);
    EXPECT_EQ(citation->isbn, std::nullopt);
    EXPECT_EQ(citation->url, std::nullopt);
    EXPECT_EQ(citation->abstract, std::nullopt);
    // The key is the first author's family name in lower case followed by the year, here smith
    // plus 12345.
    EXPECT_EQ(citation->citationKey, "smith12345");
}

TEST(FoundationCitationMapper, NoAuthorsFallBackToTheTitleAsGiven)
{
    const auto citation =
        FoundationCitationMapper::citation("  Deep Nets", {}, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(citation);
    EXPECT_TRUE(citation->authors.empty());
    EXPECT_EQ(citation->containerTitle, std::nullopt);
    // With no authors and no year, the key comes out as "deep", from the title's first word with
    // its leading spaces skipped.
    EXPECT_EQ(citation->citationKey, "deep");
}

} // namespace
} // namespace quillbrae
