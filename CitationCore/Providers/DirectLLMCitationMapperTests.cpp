/*
 * Tests for mapping a model's reply. They cover a full reply, sparse replies that still succeed,
 * the rejection of out-of-range confidences, and replies that must fail to parse because they are
 * not exactly one well-typed payload object.
 */
#include "Providers/DirectLLMCitationMapper.h"

#include "Platform/AcademicClientError.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbrae {
namespace {

// Maps a reply text with a fixed document ID, so every test can check that the ID is passed
// through.
LLMExtractionResult mapped(std::string_view reply)
{
    return DirectLLMCitationMapper::result(reply, "doc-7");
}

// The title is trimmed, two author entries yield three authors, and the DOI is lower-cased. The
// venue lands in containerTitle, and the unknown "publisher" key is ignored rather than failing.
// The citation key is expected as "smith2021", from the first family name and the year.
TEST(DirectLLMCitationMapperTest, FullReplyBecomesADocumentCitation)
{
    const auto result = mapped(R"({"title":"  Deep Learning\n","authors":["Smith, Jane","Doe, John & Roe, Richard"],)"
                               R"("year":2021,"doi":"10.1000/ABC.Def","venue":"Nature","confidence":0.8,)"
                               R"("needs_review":false,"publisher":"Ignored"})");
    EXPECT_EQ(result.documentId, "doc-7");
    ASSERT_TRUE(result.citation);
    const Citation& citation = *result.citation;
    EXPECT_EQ(citation.type, "document");
    EXPECT_EQ(citation.title, "Deep Learning");
    ASSERT_EQ(citation.authors.size(), 3u);
    EXPECT_EQ(citation.authors[0].family, "Smith");
    EXPECT_EQ(citation.authors[1].family, "Doe");
    EXPECT_EQ(citation.authors[2].family, "Roe");
    EXPECT_EQ(citation.year, 2021);
    EXPECT_EQ(citation.doi, "10.1000/abc.def");
    EXPECT_EQ(citation.containerTitle, "Nature");
    EXPECT_EQ(citation.publisher, std::nullopt);
    EXPECT_EQ(citation.citationKey, "smith2021");
    EXPECT_EQ(result.confidence, 0.8);
    EXPECT_EQ(result.needsReview, false);
    EXPECT_EQ(result.error, std::nullopt);
}

// An empty object padded with white space parses and yields nothing. A blank title drops the
// citation but keeps the confidence and review flag. Null authors give an empty list, an empty
// venue stays "", and without authors or a year the key is expected as "graph".
TEST(DirectLLMCitationMapperTest, SparseRepliesAreNoError)
{
    const auto empty = mapped(" \n{}\n ");
    EXPECT_EQ(empty.citation, std::nullopt);
    EXPECT_EQ(empty.confidence, std::nullopt);
    EXPECT_EQ(empty.needsReview, std::nullopt);

    const auto blankTitle = mapped(R"({"title":" \n ","confidence":0.4,"needs_review":true})");
    EXPECT_EQ(blankTitle.citation, std::nullopt);
    EXPECT_EQ(blankTitle.confidence, 0.4);
    EXPECT_EQ(blankTitle.needsReview, true);

    const auto nulls = mapped(R"({"title":"Graph Theory","authors":null,"year":null,"doi":null,"venue":""})");
    ASSERT_TRUE(nulls.citation);
    EXPECT_TRUE(nulls.citation->authors.empty());
    EXPECT_EQ(nulls.citation->year, std::nullopt);
    EXPECT_EQ(nulls.citation->containerTitle, "");
    EXPECT_EQ(nulls.citation->citationKey, "graph");
}

// The bounds 0 and 1 are kept along with the model's needs_review false. Values above, below,
// infinite or NaN are dropped and force review, and the citation is still built.
TEST(DirectLLMCitationMapperTest, UnusableConfidenceIsDroppedAndAsksForReview)
{
    struct Case {
        double confidence;
        std::optional<double> expected;
        std::optional<bool> needsReview;
    };
    const Case cases[] = {
        {1.2, std::nullopt, true},
        {-0.1, std::nullopt, true},
        {std::numeric_limits<double>::infinity(), std::nullopt, true},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, true},
        {0.0, 0.0, false},
        {1.0, 1.0, false},
    };
    for (const auto& c : cases) {
        DirectLLMCitationPayload payload;
        payload.title = "T";
        payload.confidence = c.confidence;
        payload.needsReview = false;
        const auto result = DirectLLMCitationMapper::result(payload, "d");
        EXPECT_EQ(result.confidence, c.expected) << c.confidence;
        EXPECT_EQ(result.needsReview, c.needsReview) << c.confidence;
        EXPECT_TRUE(result.citation) << c.confidence;
    }
}

// Each reply must throw parseFailed. The cases are a code fence, leading prose, trailing text, an
// array, an unclosed object, empty text, a year given as text or with a fraction, authors as a
// string or with a null entry, wrongly typed confidence or needs_review, and an invalid byte in
// the title.
TEST(DirectLLMCitationMapperTest, AnythingButOnePayloadObjectFailsToParse)
{
    const std::string_view replies[] = {
        "```json\n{\"title\":\"T\"}\n```",
        "Here is the citation: {\"title\":\"T\"}",
        "{\"title\":\"T\"} trailing",
        "[{\"title\":\"T\"}]",
        "{\"title\":\"T\"",
        "",
        "{\"year\":\"2020\"}",
        "{\"year\":2020.5}",
        "{\"authors\":\"Jane Smith\"}",
        "{\"authors\":[\"A\",null]}",
        "{\"confidence\":\"high\"}",
        "{\"needs_review\":\"yes\"}",
        "{\"title\":\"\xff\"}",
    };
    for (const auto reply : replies) {
        try {
            mapped(reply);
            ADD_FAILURE() << "no failure for " << reply;
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::parseFailed()) << reply;
        }
    }
}

} // namespace
} // namespace quillbrae
