/*
 * Tests DocumentTextArtifact: how evidencePreview cuts a page span by user-perceived characters
 * within a budget, the raw values of the extraction methods, the JSON encoding and strict decoding
 * of the artifact, and equality by canonical equivalence. The preview cases run against one shared
 * artifact built by previewArtifact. The round-trip, decoding and equality tests start from
 * sampleArtifact or from literal JSON. Each table-driven test names its case in the failure
 * message, so a failing row can be found by its name.
 */
#include "Synthesis/DocumentTextArtifact.h"

#include "JSONRecordReading.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

using Kind = JSONReadError::Kind;

// "abcd" with a combining acute accent on the d: five code points, four characters.
constexpr std::string_view kAccented = "abcd\u0301";
// A woman, woman, girl sequence of code points joined by zero-width joiners, then " home"; the
// preview table expects the joined sequence to count as one character.
constexpr std::string_view kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467 home";

// Page 2 appears twice so the table can show that only the first page with a number is used. Page
// 4 holds a CRLF pair and page 5 a joined emoji, to test how characters are counted.
DocumentTextArtifact previewArtifact()
{
    return DocumentTextArtifact{
        .sourceHash = "s",
        .extractorHash = "e",
        .extractionVersion = "1",
        .pages = {{1, std::string{kAccented}},
                  {2, "short"},
                  {3, "Hello, world"},
                  {2, "a much longer second page two"},
                  {4, "x\r\ny"},
                  {5, std::string{kFamily}}},
    };
}

// An expected value of nullopt means evidencePreview must refuse the span or budget. Otherwise it
// is the exact excerpt text. The span holds a page number, a start offset and an end offset in
// characters.
struct PreviewCase {
    const char* name;
    PageTextSpan span;
    std::int64_t budget;
    std::optional<std::string_view> expected;
};

// Worked bounds on page 3, "Hello, world" (12 characters): {7, 12} gives "world" and {7, 13} is
// refused. Page 4, "x\r\ny", has only 3 characters, so {0, 4} is refused and {1, 2} is the CRLF.
// Page 2 resolves to "short", so an end of 10 is past its 5 characters.
const PreviewCase kPreviewCases[] = {
    {"budget 0 gives an empty excerpt", {3, 0, 5}, 0, ""},
    {"negative budget", {3, 0, 5}, -1, std::nullopt},
    {"empty span inside the text", {3, 5, 5}, 10, ""},
    {"empty span at the very end", {3, 12, 12}, 10, ""},
    {"end equal to the character count gives the tail", {3, 7, 12}, 100, "world"},
    {"end one past the character count", {3, 7, 13}, 100, std::nullopt},
    {"page number no page has", {9, 0, 1}, 10, std::nullopt},
    {"negative start", {3, -1, 2}, 10, std::nullopt},
    {"end before start", {3, 4, 3}, 10, std::nullopt},
    {"only the first page of a number is looked at", {2, 0, 10}, 100, std::nullopt},
    {"the first page of a number", {2, 0, 5}, 100, "short"},
    {"budget cuts by characters, not code points", {1, 0, 4}, 3, "abc"},
    {"a letter with its accent is one character", {1, 3, 4}, 10, "d\u0301"},
    {"budget smaller than the span cuts from the start", {3, 0, 12}, 5, "Hello"},
    {"budget larger than the span stops at the end", {3, 0, 5}, 100, "Hello"},
    {"CRLF is one character", {4, 1, 2}, 10, "\r\n"},
    {"CRLF page has three characters", {4, 0, 4}, 10, std::nullopt},
    {"joined emoji is one character", {5, 0, 1}, 10, "\U0001F469\u200D\U0001F469\u200D\U0001F467"},
};

TEST(DocumentTextArtifact, EvidencePreviewCutsCharactersWithinTheBudget)
{
    const DocumentTextArtifact artifact = previewArtifact();
    // ASSERT_EQ ends the test at the first row whose presence does not match, so *c.expected is
    // only read when both sides hold a value.
    for (const PreviewCase& c : kPreviewCases) {
        const std::optional<EvidencePreview> preview = artifact.evidencePreview(c.span, c.budget);
        ASSERT_EQ(preview.has_value(), c.expected.has_value()) << c.name;
        if (!preview)
            continue;
        EXPECT_EQ(preview->pageNumber, c.span.pageNumber) << c.name;
        EXPECT_EQ(preview->text, *c.expected) << c.name;
    }
}

// The raw values are matched exactly, so a different case, an abbreviation or an empty string
// reads as no method.
TEST(DocumentTextArtifact, ExtractionMethodsHaveExactlyTheirRawValues)
{
    EXPECT_EQ(fromRawValue<DocumentTextExtractionMethod>("embeddedText"), DocumentTextExtractionMethod::embeddedText);
    EXPECT_EQ(fromRawValue<DocumentTextExtractionMethod>("opticalCharacterRecognition"),
              DocumentTextExtractionMethod::opticalCharacterRecognition);
    EXPECT_EQ(fromRawValue<DocumentTextExtractionMethod>("mixed"), DocumentTextExtractionMethod::mixed);
    for (const std::string_view text : {"Mixed", "ocr", "", "embeddedtext"})
        EXPECT_FALSE(fromRawValue<DocumentTextExtractionMethod>(text)) << text;
}

// The second evidence span has no label and page 2 has empty text, so both the omitted-key and the
// empty-string encodings are covered. "Café" uses the precomposed é.
DocumentTextArtifact sampleArtifact()
{
    return DocumentTextArtifact{
        .sourceHash = "aa",
        .extractorHash = "bb",
        .extractionVersion = "1",
        .extractionMethod = DocumentTextExtractionMethod::mixed,
        .pages = {{1, "Caf\u00e9"}, {2, ""}},
        .sections = {{"Page 1", {1, 0, 4}}},
        .evidence = {{"Page 1", {1, 0, 4}}, {std::nullopt, {1, 1, 2}}},
    };
}

// Keys come out in declaration order. A label of nullopt is left out rather than written as null.
// The é is written as raw UTF-8 bytes rather than an escape. Reading the encoded text back must
// give an equal artifact.
TEST(DocumentTextArtifact, EncodesEveryFieldByItsNameAndReadsItBack)
{
    const DocumentTextArtifact artifact = sampleArtifact();
    nlohmann::ordered_json json = artifact;
    EXPECT_EQ(encodeJSON(json),
              R"({"sourceHash":"aa","extractorHash":"bb","extractionVersion":"1","extractionMethod":"mixed",)"
              R"("pages":[{"pageNumber":1,"text":"Caf)"
              "\u00e9"
              R"("},{"pageNumber":2,"text":""}],)"
              R"("sections":[{"title":"Page 1","span":{"pageNumber":1,"startOffset":0,"endOffset":4}}],)"
              R"("evidence":[{"label":"Page 1","span":{"pageNumber":1,"startOffset":0,"endOffset":4}},)"
              R"({"span":{"pageNumber":1,"startOffset":1,"endOffset":2}}]})");
    EXPECT_EQ(readRecord<DocumentTextArtifact>(encodeJSON(json)), artifact);
}

// A missing label and a null label both read as nullopt, and both encode with no label key, so the
// two forms meet in one encoding.
TEST(DocumentTextArtifact, EvidenceSpanWithoutLabelStaysWithoutLabel)
{
    for (const std::string_view text : {R"({"span":{"pageNumber":2,"startOffset":0,"endOffset":3}})",
                                        R"({"label":null,"span":{"pageNumber":2,"startOffset":0,"endOffset":3}})"}) {
        const auto evidence = readRecord<DocumentEvidenceSpan>(text);
        EXPECT_EQ(evidence, (DocumentEvidenceSpan{std::nullopt, {2, 0, 3}})) << text;
        nlohmann::ordered_json json = evidence;
        EXPECT_EQ(encodeJSON(json), R"({"span":{"pageNumber":2,"startOffset":0,"endOffset":3}})") << text;
    }
    // An empty label is a label.
    EXPECT_NE((DocumentEvidenceSpan{"", {2, 0, 3}}), (DocumentEvidenceSpan{std::nullopt, {2, 0, 3}}));
}

struct DecodingCase {
    const char* name;
    std::string_view json;
    std::optional<Kind> failure;
};

constexpr std::string_view kValidArtifact =
    R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"embeddedText",)"
    R"("pages":[{"pageNumber":1,"text":"x"}],"sections":[],"evidence":[]})";

// Unlike the strict readers elsewhere, the artifact reader ignores unknown keys, both at the top
// level and inside a page. Failures are told apart by kind: an absent key gives keyNotFound, a
// null where a value is required gives valueNotFound, and a value of the wrong JSON type gives
// typeMismatch.
const DecodingCase kDecodingCases[] = {
    {"valid", kValidArtifact, std::nullopt},
    {"additional keys are ignored",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"embeddedText",)"
     R"("pages":[{"pageNumber":1,"text":"x","ocr":true}],"sections":[],"evidence":[],"comment":"x"})",
     std::nullopt},
    {"unknown method",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"ocr",)"
     R"("pages":[],"sections":[],"evidence":[]})",
     Kind::invalidValue},
    {"missing sections",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"mixed",)"
     R"("pages":[],"evidence":[]})",
     Kind::keyNotFound},
    {"page number as text",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"mixed",)"
     R"("pages":[{"pageNumber":"1","text":"x"}],"sections":[],"evidence":[]})",
     Kind::typeMismatch},
    {"span without end offset",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"mixed",)"
     R"("pages":[],"sections":[{"title":"t","span":{"pageNumber":1,"startOffset":0}}],"evidence":[]})",
     Kind::keyNotFound},
    {"null title",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"mixed",)"
     R"("pages":[],"sections":[{"title":null,"span":{"pageNumber":1,"startOffset":0,"endOffset":0}}],"evidence":[]})",
     Kind::valueNotFound},
    {"label of the wrong type",
     R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"mixed",)"
     R"("pages":[],"sections":[],"evidence":[{"label":1,"span":{"pageNumber":1,"startOffset":0,"endOffset":0}}]})",
     Kind::typeMismatch},
};

TEST(DocumentTextArtifact, DecodingRequiresEveryKeyButTheLabel)
{
    for (const DecodingCase& c : kDecodingCases)
        EXPECT_EQ(readFailure<DocumentTextArtifact>(c.json), c.failure) << c.name;
}

// parseJSONWithUniqueKeys refuses a repeated key while parsing, before any record is read, and
// reports the dotted and indexed path of the repeat.
TEST(DocumentTextArtifact, StoredBytesWithARepeatedKeyAreRefused)
{
    const std::string_view repeated =
        R"({"sourceHash":"a","extractorHash":"b","extractionVersion":"1","extractionMethod":"embeddedText",)"
        R"("pages":[{"pageNumber":1,"text":"x","text":"y"}],"sections":[],"evidence":[]})";
    try {
        parseJSONWithUniqueKeys(repeated);
        ADD_FAILURE() << "a page with two texts was read";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), Kind::duplicateKey);
        EXPECT_EQ(error.path(), "pages[0].text");
    }
    // The same parse accepts a document with no repeated key, and fromJSON reads the parsed value
    // through a JSONReader.
    const nlohmann::json valid = parseJSONWithUniqueKeys(kValidArtifact);
    EXPECT_EQ(DocumentTextArtifact::fromJSON(JSONReader{valid}).pages, (std::vector<DocumentPageText>{{1, "x"}}));
}

// Text fields compare by canonical equivalence, so a decomposed "e" plus accent equals the
// precomposed é. The extraction method and the order of the evidence spans are still compared
// exactly.
TEST(DocumentTextArtifact, TextsCompareByCanonicalEquivalence)
{
    DocumentTextArtifact decomposed = sampleArtifact();
    decomposed.pages[0].text = "Cafe\u0301";
    EXPECT_EQ(decomposed, sampleArtifact());
    EXPECT_EQ((EvidencePreview{1, "e\u0301"}), (EvidencePreview{1, "\u00e9"}));
    EXPECT_EQ((DocumentSectionSpan{"\u00c5", {1, 0, 1}}), (DocumentSectionSpan{"A\u030a", {1, 0, 1}}));

    DocumentTextArtifact otherMethod = sampleArtifact();
    otherMethod.extractionMethod = DocumentTextExtractionMethod::embeddedText;
    EXPECT_NE(otherMethod, sampleArtifact());
    DocumentTextArtifact reordered = sampleArtifact();
    std::swap(reordered.evidence[0], reordered.evidence[1]);
    EXPECT_NE(reordered, sampleArtifact());
}

} // namespace
} // namespace quillbrae
