/*
 * Tests for reading gateway responses. They cover every key read by name, unknown keys ignored,
 * missing and null optional keys read as absent, and any wrongly typed or missing required value
 * failing the whole response rather than only its own result.
 */
#include "Providers/CorvaneResponse.h"

#include "JSONRecordReading.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// The reply carries keys this reader does not know ("served_by", "subtitle", "orcid"), and they
// are ignored. Values are kept as sent: the DOI stays in upper case. An author's null "given"
// reads as absent. The second result has only an error and no citation.
TEST(CorvaneResponse, ReadsEveryFieldByItsSnakeCaseKey)
{
    const auto response = readRecord<CorvaneResponse>(R"({
        "schema_version": 1, "batch_id": "7C3D9C1E-3F5A-4C84-9B1E-2A4F5D6E7F80", "served_by": "eu-1",
        "results": [
          {"document_id": "doc-1", "confidence": 0.82, "needs_review": false, "provider": "xai", "model": "grok-4.3",
           "citation": {"type": "article-journal", "title": "Deep Learning", "container_title": "Nature",
                        "issued_year": 2015, "publisher": "Springer", "doi": "10.1038/NATURE14539", "isbn": "978-0",
                        "pmid": "26017442", "arxiv_id": "1501.00001", "url": "https://example.org/d",
                        "authors": [{"family": "LeCun", "given": "Yann", "orcid": "x"}, {"family": "Bengio", "given": null}],
                        "subtitle": "ignored"}},
          {"document_id": "doc-2", "error": "unreadable document"}
        ]})");
    EXPECT_EQ(response.schemaVersion, 1);
    EXPECT_EQ(response.batchId, "7C3D9C1E-3F5A-4C84-9B1E-2A4F5D6E7F80");
    ASSERT_EQ(response.results.size(), 2u);

    const CorvaneResult& first = response.results[0];
    EXPECT_EQ(first.documentId, "doc-1");
    EXPECT_EQ(first.confidence, 0.82);
    EXPECT_EQ(first.needsReview, false);
    EXPECT_EQ(first.provider, "xai");
    EXPECT_EQ(first.model, "grok-4.3");
    EXPECT_EQ(first.error, std::nullopt);
    ASSERT_TRUE(first.citation);
    const CorvaneCitationDTO& citation = *first.citation;
    EXPECT_EQ(citation.type, "article-journal");
    EXPECT_EQ(citation.title, "Deep Learning");
    EXPECT_EQ(citation.containerTitle, "Nature");
    EXPECT_EQ(citation.issuedYear, 2015);
    EXPECT_EQ(citation.publisher, "Springer");
    EXPECT_EQ(citation.doi, "10.1038/NATURE14539");
    EXPECT_EQ(citation.isbn, "978-0");
    EXPECT_EQ(citation.pmid, "26017442");
    EXPECT_EQ(citation.arxivId, "1501.00001");
    EXPECT_EQ(citation.url, "https://example.org/d");
    ASSERT_TRUE(citation.authors);
    ASSERT_EQ(citation.authors->size(), 2u);
    EXPECT_EQ((*citation.authors)[0].family, "LeCun");
    EXPECT_EQ((*citation.authors)[0].given, "Yann");
    EXPECT_EQ((*citation.authors)[1].family, "Bengio");
    EXPECT_EQ((*citation.authors)[1].given, std::nullopt);

    const CorvaneResult& second = response.results[1];
    EXPECT_EQ(second.documentId, "doc-2");
    EXPECT_EQ(second.error, "unreadable document");
    EXPECT_FALSE(second.citation);
}

// A response with an empty results list is valid. Results "a" and "b" show that a missing key and
// an explicit null both read as absent. Result "c" shows that an empty citation object gives a
// present citation whose own fields are all absent, which differs from a null citation.
TEST(CorvaneResponse, MissingAndNullOptionalKeysAreAbsent)
{
    const auto empty = readRecord<CorvaneResponse>(R"({"schema_version": 2, "results": []})");
    EXPECT_EQ(empty.schemaVersion, 2);
    EXPECT_EQ(empty.batchId, std::nullopt);
    EXPECT_TRUE(empty.results.empty());

    const auto bare = readRecord<CorvaneResponse>(R"({"schema_version": 1, "batch_id": null, "results": [
        {"document_id": "a"},
        {"document_id": "b", "citation": null, "confidence": null, "needs_review": null, "provider": null, "model": null, "error": null},
        {"document_id": "c", "citation": {}}]})");
    EXPECT_EQ(bare.batchId, std::nullopt);
    ASSERT_EQ(bare.results.size(), 3u);
    for (const auto& result : {bare.results[0], bare.results[1]}) {
        EXPECT_FALSE(result.citation) << result.documentId;
        EXPECT_FALSE(result.confidence) << result.documentId;
        EXPECT_FALSE(result.needsReview) << result.documentId;
        EXPECT_FALSE(result.provider) << result.documentId;
        EXPECT_FALSE(result.model) << result.documentId;
        EXPECT_FALSE(result.error) << result.documentId;
    }
    ASSERT_TRUE(bare.results[2].citation);
    EXPECT_FALSE(bare.results[2].citation->title);
    EXPECT_FALSE(bare.results[2].citation->authors);
}

// Each body has exactly one fault, in the response itself, in a result, in a citation, or in an
// author, and every one must fail the read. A text schema version or a numeric batch ID fails
// rather than being converted. In the author case the first result is valid, and one author
// without "family" in the second result still rejects the whole response.
TEST(CorvaneResponse, OneBadValueAnywhereFailsTheWholeResponse)
{
    struct Case {
        std::string_view what;
        std::string_view body;
    };
    constexpr Case cases[] = {
        {"no schema_version", R"({"results": []})"},
        {"a null schema_version", R"({"schema_version": null, "results": []})"},
        {"a text schema_version", R"({"schema_version": "1", "results": []})"},
        {"no results", R"({"schema_version": 1})"},
        {"results that are no list", R"({"schema_version": 1, "results": {}})"},
        {"a numeric batch_id", R"({"schema_version": 1, "batch_id": 7, "results": []})"},
        {"a result without document_id", R"({"schema_version": 1, "results": [{"error": "x"}]})"},
        {"a text confidence", R"({"schema_version": 1, "results": [{"document_id": "a", "confidence": "high"}]})"},
        {"a text needs_review", R"({"schema_version": 1, "results": [{"document_id": "a", "needs_review": "no"}]})"},
        {"an issued_year as text",
         R"({"schema_version": 1, "results": [{"document_id": "a", "citation": {"issued_year": "2015"}}]})"},
        {"an author without family", R"({"schema_version": 1, "results": [
            {"document_id": "a", "citation": {"title": "Fine"}},
            {"document_id": "b", "citation": {"authors": [{"family": "Ok"}, {"given": "Ann"}]}}]})"},
        {"an author with a null family",
         R"({"schema_version": 1, "results": [{"document_id": "b", "citation": {"authors": [{"family": null}]}}]})"},
        {"authors that are no list",
         R"({"schema_version": 1, "results": [{"document_id": "b", "citation": {"authors": "Ann Lee"}}]})"},
        {"a citation that is no object",
         R"({"schema_version": 1, "results": [{"document_id": "b", "citation": "x"}]})"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(readFailure<CorvaneResponse>(c.body)) << c.what;
}

} // namespace
} // namespace quillbrae
