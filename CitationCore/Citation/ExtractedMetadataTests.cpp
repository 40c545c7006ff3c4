/*
 * Tests how ExtractedMetadata chooses the best value, lists values, compares, merges, writes and
 * reads. Most tests run a table of named cases and print the name of any that fails; the JSON
 * tests check the exact output text and that writing then reading gives back an equal value.
 */
#include "Citation/ExtractedMetadata.h"

#include "JSONRecordReading.h"
#include "Platform/JSONWriter.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Every claim gets the same source and no detail, so cases differ only in field, value and
// confidence, the three things best looks at.
ExtractionEvidence claim(CitationField field, std::string value, double confidence)
{
    return {field, std::move(value), EvidenceSource::htmlMeta, std::nullopt, confidence};
}

struct BestCase {
    const char* name;
    std::vector<ExtractionEvidence> evidence;
    std::optional<std::string> expectedTitle;
};

// Each case pins one rule of best for the title field: claims of other fields and empty values
// never count, a later claim wins only with a strictly higher confidence, and text of spaces alone
// is still a value.
const BestCase kBestCases[] = {
    {"no evidence", {}, std::nullopt},
    {"only other fields", {claim(CitationField::author, "Ann Lee", 1.0)}, std::nullopt},
    {"only empty values", {claim(CitationField::title, "", 0.9), claim(CitationField::title, "", 1.0)}, std::nullopt},
    {"equal confidences: the earliest wins",
     {claim(CitationField::title, "First", 0.9), claim(CitationField::title, "Second", 0.9)},
     "First"},
    {"a strictly higher confidence later wins",
     {claim(CitationField::title, "First", 0.8), claim(CitationField::title, "Second", 0.9)},
     "Second"},
    {"a lower confidence later loses",
     {claim(CitationField::title, "First", 0.9), claim(CitationField::title, "Second", 0.8)},
     "First"},
    {"an empty value does not hide a weak one",
     {claim(CitationField::title, "", 1.0), claim(CitationField::title, "Weak", 0.1)},
     "Weak"},
    {"spaces count as a value", {claim(CitationField::title, "  ", 0.4)}, "  "},
    {"a tie after a rise keeps the first of the highest",
     {claim(CitationField::title, "Low", 0.4), claim(CitationField::title, "High", 0.8),
      claim(CitationField::title, "Also high", 0.8)},
     "High"},
    {"claims of other fields in between are passed over",
     {claim(CitationField::title, "Mine", 0.5), claim(CitationField::author, "Stronger", 1.0),
      claim(CitationField::title, "Also mine", 0.5)},
     "Mine"},
};

TEST(ExtractedMetadata, BestTakesTheHighestConfidenceAndTheEarliestOfATie)
{
    for (const auto& c : kBestCases) {
        const ExtractedMetadata metadata{.evidence = c.evidence};
        EXPECT_EQ(metadata.best(CitationField::title), c.expectedTitle) << c.name;
    }
}

// values filters by field without judging content: of the three author claims, the empty one and
// the repeated "Ann Lee" both stay, and a field with no claims gives an empty list.
TEST(ExtractedMetadata, ValuesKeepEmptyValuesAndRepeatsInOrder)
{
    const ExtractedMetadata metadata{.evidence = {
                                         claim(CitationField::author, "Ann Lee", 0.85),
                                         claim(CitationField::title, "Title", 0.85),
                                         claim(CitationField::author, "", 0.5),
                                         claim(CitationField::author, "Ann Lee", 0.5),
                                     }};
    EXPECT_EQ(metadata.values(CitationField::author), (std::vector<std::string>{"Ann Lee", "", "Ann Lee"}));
    EXPECT_TRUE(metadata.values(CitationField::doi).empty());
}

// "José" written with one precomposed letter and with "e" plus a combining accent are canonically
// equivalent, so both records compare equal. Dropping the full text, or raising one confidence
// from 0.5 to 0.6, makes them differ, since confidences compare exactly.
TEST(ExtractedMetadata, ComparesTextsByCanonicalEquivalence)
{
    const ExtractedMetadata composed{.evidence = {claim(CitationField::author, "Jos\u00E9", 0.5)},
                                     .fullText = "caf\u00E9"};
    const ExtractedMetadata decomposed{.evidence = {claim(CitationField::author, "Jose\u0301", 0.5)},
                                       .fullText = "cafe\u0301"};
    EXPECT_EQ(composed, decomposed);
    EXPECT_NE(composed, (ExtractedMetadata{.evidence = composed.evidence}));
    EXPECT_NE(
        composed,
        (ExtractedMetadata{.evidence = {claim(CitationField::author, "Jos\u00E9", 0.6)}, .fullText = "caf\u00E9"}));
}

struct FullTextMergeCase {
    const char* name;
    std::optional<std::string> receiver;
    std::optional<std::string> other;
    std::optional<std::string> expected;
};

// The receiver's text is replaced only when it is absent or empty, and then by the other's
// exactly, so an empty receiver may end absent or still empty.
const FullTextMergeCase kFullTextMergeCases[] = {
    {"empty receiver takes the other", "", "abc", "abc"},
    {"absent receiver takes the other", std::nullopt, "abc", "abc"},
    {"a receiver with text keeps it", "x", "abc", "x"},
    {"a receiver with text keeps it over absent", "x", std::nullopt, "x"},
    {"both absent", std::nullopt, std::nullopt, std::nullopt},
    {"empty receiver takes an absent other", "", std::nullopt, std::nullopt},
    {"empty receiver takes an empty other", "", "", ""},
};

TEST(ExtractedMetadata, MergingKeepsTheReceiversTextUnlessItIsAbsentOrEmpty)
{
    for (const auto& c : kFullTextMergeCases) {
        const ExtractedMetadata receiver{.fullText = c.receiver};
        const ExtractedMetadata other{.fullText = c.other};
        EXPECT_EQ(receiver.merging(other).fullText, c.expected) << c.name;
    }
}

// The same DOI claim twice shows that merging removes no duplicates, and the receiver still
// holding one claim shows it is left unchanged.
TEST(ExtractedMetadata, MergingAppendsAllEvidenceAndLeavesTheReceiverAlone)
{
    const ExtractedMetadata receiver{.evidence = {claim(CitationField::doi, "10.1000/a", 1.0)}, .fullText = "x"};
    const ExtractedMetadata other{
        .evidence = {claim(CitationField::doi, "10.1000/a", 1.0), claim(CitationField::title, "T", 0.4)}};
    const auto merged = receiver.merging(other);

    EXPECT_EQ(merged.evidence,
              (std::vector{claim(CitationField::doi, "10.1000/a", 1.0), claim(CitationField::doi, "10.1000/a", 1.0),
                           claim(CitationField::title, "T", 0.4)}));
    EXPECT_EQ(receiver.evidence.size(), 1u);
}

// An absent full text leaves the key out, but an empty one is written as "". Confidence 0.8 is
// written as 0.8 and the source by its raw name.
TEST(ExtractedMetadata, WritesItsEvidenceAndLeavesAnAbsentFullTextOut)
{
    const ExtractedMetadata withoutText{.evidence = {claim(CitationField::year, "2019", 0.8)}};
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(withoutText)),
              R"({"evidence":[{"field":"year","value":"2019","source":"htmlMeta","confidence":0.8}]})");
    const ExtractedMetadata withText{.evidence = {}, .fullText = ""};
    EXPECT_EQ(encodeJSON(nlohmann::ordered_json(withText)), R"({"evidence":[],"fullText":""})");

    // Round trip: each record read back from its own JSON equals the original.
    for (const auto& metadata : {withoutText, withText})
        EXPECT_EQ(readRecord<ExtractedMetadata>(encodeJSON(nlohmann::ordered_json(metadata))), metadata);
}

// A null full text reads as absent, so the first record equals a default one. A missing "evidence"
// fails as keyNotFound at "evidence"; an unknown source name fails as invalidValue with the path
// down to the claim.
TEST(ExtractedMetadata, ReadingRequiresTheEvidence)
{
    EXPECT_EQ(readRecord<ExtractedMetadata>(R"({"evidence":[],"fullText":null})"), ExtractedMetadata{});
    try {
        readRecord<ExtractedMetadata>(R"({"fullText":"abc"})");
        ADD_FAILURE() << "read without evidence";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), JSONReadError::Kind::keyNotFound);
        EXPECT_EQ(error.path(), "evidence");
    }
    try {
        readRecord<ExtractedMetadata>(
            R"({"evidence":[{"field":"title","value":"T","source":"pdf","confidence":0.8}]})");
        ADD_FAILURE() << "read an unknown source";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), JSONReadError::Kind::invalidValue);
        EXPECT_EQ(error.path(), "evidence[0].source");
    }
}

} // namespace
} // namespace quillbrae
