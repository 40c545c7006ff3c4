/*
 * Checks the exact JSON text a request encodes to, covering key names, key order, and how absent
 * values and empty lists are written.
 */
#include "Providers/CorvaneRequest.h"

#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// A document with only its three plain fields set, so every nested record and list starts empty.
CorvaneRequestDocument document(std::string id)
{
    return {.documentId = std::move(id), .filename = "paper.pdf", .contentType = "com.adobe.pdf"};
}

// Every field is set, so every key appears. The candidate record comes out as an escaped string,
// and the tail excerpt has no "page" key.
TEST(CorvaneRequest, WritesSnakeCaseKeysInFieldOrder)
{
    CorvaneRequestDocument full = document("0E4C1D0A-5B1F-4B6E-8C0D-1A2B3C4D5E6F");
    full.embeddedMetadata = {.title = "Deep Learning", .author = "LeCun, Yann"};
    full.identifiers = {
        .doi = "10.1038/nature14539", .arxivId = "1501.00001", .isbn = "9780262035613", .pmid = "26017442"};
    full.candidateRecords = {"{\"title\":\"x\"}"};
    full.excerpts = {{"head", 1, "Abstract. Deep learning"}, {"tail", std::nullopt, "References"}};
    const CorvaneRequest request{.batchId = "B1", .model = "grok-4.3", .documents = {full}};
    EXPECT_EQ(
        encodeJSON(request.toJSON()),
        R"({"schema_version":1,"batch_id":"B1","grounded":false,"model":"grok-4.3","documents":[)"
        R"({"document_id":"0E4C1D0A-5B1F-4B6E-8C0D-1A2B3C4D5E6F","filename":"paper.pdf","content_type":"com.adobe.pdf",)"
        R"("embedded_metadata":{"title":"Deep Learning","author":"LeCun, Yann"},)"
        R"("identifiers":{"doi":"10.1038/nature14539","arxiv_id":"1501.00001","isbn":"9780262035613","pmid":"26017442"},)"
        R"("candidate_records":["{\"title\":\"x\"}"],)"
        R"("excerpts":[{"kind":"head","page":1,"text":"Abstract. Deep learning"},{"kind":"tail","text":"References"}]}]})");
}

// A batch with no documents and no batch ID has no "batch_id" key and keeps "documents":[]. A
// document that knows nothing writes {} for its nested records and [] for its lists.
TEST(CorvaneRequest, AbsentValuesAreLeftOutAndEmptyListsStay)
{
    const CorvaneRequest empty{.schemaVersion = 3, .grounded = true, .model = "m"};
    EXPECT_EQ(encodeJSON(empty.toJSON()), R"({"schema_version":3,"grounded":true,"model":"m","documents":[]})");

    CorvaneRequestDocument arxivOnly = document("d");
    arxivOnly.identifiers.arxivId = "2401.01234v2";
    EXPECT_EQ(encodeJSON(document("d").toJSON()),
              R"({"document_id":"d","filename":"paper.pdf","content_type":"com.adobe.pdf","embedded_metadata":{},)"
              R"("identifiers":{},"candidate_records":[],"excerpts":[]})");
    // Only the one present identifier is written, under its snake-case key.
    EXPECT_EQ(arxivOnly.toJSON()["identifiers"].dump(), R"({"arxiv_id":"2401.01234v2"})");
}

} // namespace
} // namespace quillbrae
