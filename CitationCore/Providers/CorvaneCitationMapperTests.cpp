#include "Providers/CorvaneCitationMapper.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(CorvaneCitationMapper, NoCitationWithoutATitleOfSubstance)
{
    EXPECT_EQ(CorvaneCitationMapper::citation(CorvaneCitationDTO{}), std::nullopt);
    EXPECT_EQ(CorvaneCitationMapper::citation(CorvaneCitationDTO{.title = " \n\t\u00a0\u2028 "}), std::nullopt);
    EXPECT_EQ(CorvaneCitationMapper::citation(CorvaneCitationDTO{.type = "book", .issuedYear = 2001}), std::nullopt);
}

TEST(CorvaneCitationMapper, ATitleAloneGivesADocument)
{
    const auto citation = CorvaneCitationMapper::citation(CorvaneCitationDTO{.title = "  Attention Is All You Need\n"});
    ASSERT_TRUE(citation);
    EXPECT_EQ(*citation,
              Citation("document", "Attention Is All You Need", std::vector<CitationAuthor>{}, std::nullopt));
    EXPECT_EQ(citation->title, "Attention Is All You Need");
    EXPECT_TRUE(citation->authors.empty());
    EXPECT_EQ(citation->citationKey, Citation::makeCitationKey({}, "Attention Is All You Need", std::nullopt));
    EXPECT_FALSE(citation->year || citation->containerTitle || citation->publisher || citation->doi || citation->isbn
                 || citation->url || citation->abstract);
}

TEST(CorvaneCitationMapper, CopiesTheProposalAndLowerCasesTheDOI)
{
    const CorvaneCitationDTO proposal{
        .type = "",
        .title = "\tDeep Learning ",
        .authors = std::vector<CorvaneAuthorDTO>{{" LeCun ", "Yann"}, {"", std::nullopt}, {"Hinton", "Geoffrey E."}},
        .containerTitle = "Nature ",
        .issuedYear = -44,
        .publisher = "Springer",
        .doi = " 10.1038/NATURE14539\u00c9",
        .isbn = "978-3-16-148410-0",
        .pmid = "26017442",
        .arxivId = "1501.00001",
        .url = "https://doi.org/10.1038/NATURE14539",
    };
    const auto citation = CorvaneCitationMapper::citation(proposal);
    ASSERT_TRUE(citation);
    const std::vector<CitationAuthor> authors{{" LeCun ", "Yann"}, {"", std::nullopt}, {"Hinton", "Geoffrey E."}};
    EXPECT_EQ(citation->type, "");
    EXPECT_EQ(citation->title, "Deep Learning");
    EXPECT_EQ(citation->authors, authors);
    EXPECT_EQ(citation->year, -44);
    EXPECT_EQ(citation->containerTitle, "Nature ");
    EXPECT_EQ(citation->publisher, "Springer");
    EXPECT_EQ(citation->doi, " 10.1038/nature14539\u00e9");
    EXPECT_EQ(citation->isbn, "978-3-16-148410-0");
    EXPECT_EQ(citation->url, "https://doi.org/10.1038/NATURE14539");
    EXPECT_EQ(citation->abstract, std::nullopt);
    EXPECT_EQ(citation->citationKey, Citation::makeCitationKey(authors, "Deep Learning", -44));
}

} // namespace
} // namespace quillbrae
