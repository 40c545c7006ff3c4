/*
 * Tests the JSON form of ExtractionEvidence. Encoding must write keys in a fixed order and leave
 * out an absent detail. Every field and source pair must read back equal to what was written. A
 * table of raw JSON inputs pins which inputs decode and which failure kind each bad input gives.
 */
#include "Citation/ExtractionEvidence.h"

#include "JSONRecordReading.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Kind = JSONReadError::Kind;

TEST(ExtractionEvidence, WritesFieldsInOrderAndLeavesAnAbsentDetailOut)
{
    // The detail is nullopt, so the encoded object has no "detail" key at all rather than a null
    // one.
    const ExtractionEvidence titleElement{CitationField::title, "My Paper", EvidenceSource::htmlMeta, std::nullopt,
                                          0.4};
    // ordered_json keeps insertion order, so comparing whole strings also checks the key order:
    // field, value, source, detail, then confidence.
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(titleElement)),
              R"({"field":"title","value":"My Paper","source":"htmlMeta","confidence":0.4})");

    const ExtractionEvidence metaElement{CitationField::containerTitle, "Nature", EvidenceSource::htmlMeta,
                                         "citation_journal_title", 0.85};
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(metaElement)),
              R"({"field":"containerTitle","value":"Nature","source":"htmlMeta",)"
              R"("detail":"citation_journal_title","confidence":0.85})");
}

TEST(ExtractionEvidence, EveryFieldAndSourceReadsBack)
{
    // Every field is paired with every source, so a name missing from either raw-value table shows
    // up here; the streamed message names the failing pair.
    for (const auto field : allCases<CitationField>()) {
        for (const auto source : allCases<EvidenceSource>()) {
            const ExtractionEvidence evidence{field, "value", source, "detail", 0.6};
            EXPECT_EQ(readRecord<ExtractionEvidence>(encodeJSON(nlohmann::ordered_json(evidence))), evidence)
                << rawValue(field) << " " << rawValue(source);
        }
    }
}

// Either expected or failure is set for each case, never both, so one table covers successful and
// failing reads.
struct DecodeCase {
    const char* json;
    std::optional<ExtractionEvidence> expected; // absent when the read fails
    std::optional<Kind> failure;
};

const std::vector<DecodeCase>& decodeCases()
{
    // The first two cases read. An integer confidence of 1 reads as 1.0, a null detail reads as
    // absent, and an unknown "page" key is ignored. Names must match exactly, case included, so
    // "pdf" and "Title" are invalidValue. A missing confidence or value is keyNotFound. A string
    // confidence or a numeric detail is typeMismatch.
    static const std::vector<DecodeCase> cases = {
        {R"({"field":"doi","value":"10.1000/x","source":"identifierParse","confidence":1})",
         ExtractionEvidence{CitationField::doi, "10.1000/x", EvidenceSource::identifierParse, std::nullopt, 1.0}},
        {R"({"field":"doi","value":"10.1000/x","source":"ocr","detail":null,"confidence":0.5,"page":3})",
         ExtractionEvidence{CitationField::doi, "10.1000/x", EvidenceSource::ocr, std::nullopt, 0.5}},
        {R"({"field":"title","value":"T","source":"pdf","confidence":0.8})", std::nullopt, Kind::invalidValue},
        {R"({"field":"Title","value":"T","source":"pdfAttribute","confidence":0.8})", std::nullopt, Kind::invalidValue},
        {R"({"field":"title","value":"T","source":"pdfAttribute"})", std::nullopt, Kind::keyNotFound},
        {R"({"field":"title","source":"pdfAttribute","confidence":0.8})", std::nullopt, Kind::keyNotFound},
        {R"({"field":"title","value":"T","source":"pdfAttribute","confidence":"0.8"})", std::nullopt,
         Kind::typeMismatch},
        {R"({"field":"title","value":"T","source":"pdfAttribute","detail":7,"confidence":0.8})", std::nullopt,
         Kind::typeMismatch},
    };
    return cases;
}

TEST(ExtractionEvidence, ReadsOnlyKnownFieldsAndSources)
{
    for (const auto& c : decodeCases()) {
        // readFailure gives nullopt on success, so this one comparison checks both that good
        // inputs read and that bad ones fail with the listed kind.
        EXPECT_EQ(readFailure<ExtractionEvidence>(c.json), c.failure) << c.json;
        if (c.expected) {
            EXPECT_EQ(readRecord<ExtractionEvidence>(c.json), *c.expected) << c.json;
        }
    }
}

} // namespace
} // namespace quillbrae
