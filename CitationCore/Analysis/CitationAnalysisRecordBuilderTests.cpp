/*
 * Tests CitationAnalysisRecordBuilder::build on two sample inputs: the exact canonical bytes and
 * hash, the empty scope, independence from input order, stable order for equal ids, the hash's
 * sensitivity to each copied fact, the omission of absent fields, and which error the first bad
 * input raises. Each case builds fresh inputs from fullInput and shortInput and changes only what
 * it tests.
 */
#include "Analysis/CitationAnalysisRecordBuilder.h"

#include "Platform/JSONReader.h"
#include "Platform/SHA256Hasher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

// Written in upper case; once lower-cased, its "0a" text sorts before the second id's "e6", so
// shortInput's record comes first even when it is passed second.
const UUID kFirstID = *UUID::parse("0A1B2C3D-0000-4000-8000-000000000001");
const UUID kSecondID = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

CitationAnalysisInput fullInput()
{
    // Every field is filled. The title carries a leading space and a trailing newline for the
    // trim, and the identifiers are listed doi first although the JSON writes arxiv first.
    return {kSecondID,
            " Deep Sets\n",
            {"Zaheer, M.", "Kottur, S."},
            2017,
            "Advances in NIPS/NeurIPS",
            "Curran",
            "application/pdf",
            "pdf",
            123456,
            {{"doi", "10.5555/3294996"}, {"arxiv", "1703.06114"}},
            "crossref",
            true,
            "ab12",
            "group-1",
            true};
}

CitationAnalysisInput shortInput()
{
    // Uses the short constructor, so "text/plain" becomes both content type and category, with
    // byte count 0 and catalogVerified false, as the expected bytes show.
    return {kFirstID, "On Sets", {}, std::nullopt, std::nullopt, "text/plain", {}, std::nullopt, true};
}

TEST(CitationAnalysisRecordBuilder, WritesCanonicalRecordsSortedByIDWithTheirHash)
{
    const CitationAnalysisScope scope = CitationAnalysisRecordBuilder::build({fullInput(), shortInput()});
    // Keys in each object are in byte order, absent optional fields are missing rather than null,
    // and empty authors and identifiers still appear as [] and {}.
    const std::string expected =
        R"([{"authors":[],"byteCount":0,"catalogVerified":false,"category":"text/plain","contentType":"text/plain",)"
        R"("id":"0a1b2c3d-0000-4000-8000-000000000001","identifiers":{},"title":"On Sets"},)"
        R"({"authors":["Zaheer, M.","Kottur, S."],"byteCount":123456,"catalogVerified":true,"category":"pdf",)"
        R"("contentType":"application/pdf","duplicateGroup":"group-1","duplicateSHA":"ab12",)"
        R"("enrichmentSource":"crossref","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f",)"
        R"("identifiers":{"arxiv":"1703.06114","doi":"10.5555/3294996"},"publisher":"Curran","title":"Deep Sets",)"
        R"("venue":"Advances in NIPS/NeurIPS","year":2017}])";
    EXPECT_EQ(scope.recordsJSON, expected);
    EXPECT_EQ(scope.scopeHash, SHA256Hasher::hash(expected));
    ASSERT_EQ(scope.records.size(), 2u);
    EXPECT_EQ(scope.records[0].id, "0a1b2c3d-0000-4000-8000-000000000001");

    // The bytes read back as the same records.
    const nlohmann::json document = parseJSON("{\"records\":" + scope.recordsJSON + "}");
    // Wrapped in an object because the reader takes its value by key.
    EXPECT_EQ(JSONReader(document).required<std::vector<CitationAnalysisRecord>>("records"), scope.records);
}

TEST(CitationAnalysisRecordBuilder, AnEmptyScopeIsTheEmptyArray)
{
    const CitationAnalysisScope scope = CitationAnalysisRecordBuilder::build({});
    EXPECT_TRUE(scope.records.empty());
    EXPECT_EQ(scope.recordsJSON, "[]");
    // The empty scope is the two bytes [] and this is their SHA-256.
    EXPECT_EQ(scope.scopeHash, "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
}

TEST(CitationAnalysisRecordBuilder, InputOrderDoesNotChangeTheBytes)
{
    // Compares the whole scope, records included, not just the hash.
    EXPECT_EQ(CitationAnalysisRecordBuilder::build({fullInput(), shortInput()}),
              CitationAnalysisRecordBuilder::build({shortInput(), fullInput()}));
}

TEST(CitationAnalysisRecordBuilder, EqualIDsKeepTheirInputOrder)
{
    CitationAnalysisInput other = shortInput();
    other.title = "Other";
    // Both inputs carry kFirstID; the stable sort leaves them in the order given.
    const auto scope = CitationAnalysisRecordBuilder::build({shortInput(), other});
    EXPECT_EQ(scope.records[0].title, "On Sets");
    EXPECT_EQ(scope.records[1].title, "Other");
}

struct FactChange {
    const char* name;
    std::function<void(CitationAnalysisInput&)> change;
};

TEST(CitationAnalysisRecordBuilder, EveryCopiedFactChangesTheHash)
{
    // Each edit is small. Dropping a single trailing period or adding one space to an author is
    // enough, since authors, unlike titles, are copied without trimming.
    const FactChange changes[] = {
        {"author", [](CitationAnalysisInput& i) { i.authors[1] = "Kottur, S"; }},
        {"year", [](CitationAnalysisInput& i) { i.year = 2018; }},
        {"identifier", [](CitationAnalysisInput& i) { i.identifiers["doi"] = "10.5555/3294997"; }},
        {"venue dropped", [](CitationAnalysisInput& i) { i.venue.reset(); }},
        {"untrimmed author", [](CitationAnalysisInput& i) { i.authors[0] += " "; }},
        {"catalog verified", [](CitationAnalysisInput& i) { i.catalogVerified = false; }},
    };
    const std::string original = CitationAnalysisRecordBuilder::build({fullInput()}).scopeHash;
    for (const FactChange& c : changes) {
        CitationAnalysisInput input = fullInput();
        c.change(input);
        EXPECT_NE(CitationAnalysisRecordBuilder::build({input}).scopeHash, original) << c.name;
    }
    // A title differing only in surrounding white space is the same title.
    CitationAnalysisInput padded = fullInput();
    // A tab in front and two spaces behind trim to the same "Deep Sets".
    padded.title = "\tDeep Sets  ";
    EXPECT_EQ(CitationAnalysisRecordBuilder::build({padded}).scopeHash, original);
}

TEST(CitationAnalysisRecordBuilder, LeavesAbsentFieldsOutAndSlashesUnescaped)
{
    const std::string bytes = CitationAnalysisRecordBuilder::build({shortInput(), fullInput()}).recordsJSON;
    // Searching the whole text shows that no value anywhere is written as null.
    EXPECT_EQ(bytes.find("null"), std::string::npos);
    // The slash is written as is, not escaped as \/.
    EXPECT_NE(bytes.find("NIPS/NeurIPS"), std::string::npos);
    // Checked on the short record alone, because the full record in the combined bytes does hold
    // venue and year.
    const std::string shortRecord = CitationAnalysisRecordBuilder::build({shortInput()}).recordsJSON;
    EXPECT_EQ(shortRecord.find("\"venue\""), std::string::npos);
    EXPECT_EQ(shortRecord.find("\"year\""), std::string::npos);
}

struct FailureCase {
    const char* name;
    std::vector<CitationAnalysisInput> inputs;
    CitationAnalysisScopeError::Kind expected;
};

TEST(CitationAnalysisRecordBuilder, RefusesUnacceptedAndUntitledInputsInInputOrder)
{
    CitationAnalysisInput unaccepted = fullInput();
    unaccepted.isAccepted = false;
    CitationAnalysisInput untitled = shortInput();
    untitled.title = "   ";
    CitationAnalysisInput both = untitled;
    both.isAccepted = false;
    CitationAnalysisInput lineBreaks = shortInput();
    lineBreaks.title = "\n\r\n";
    // "untitled first" and "unaccepted first" hold the same two inputs in both orders, so the
    // error belongs to whichever input fails first. "both in one" shows that acceptance is checked
    // before the title.
    const FailureCase cases[] = {
        {"unaccepted", {shortInput(), unaccepted}, CitationAnalysisScopeError::Kind::unacceptedDocument},
        {"three spaces", {untitled}, CitationAnalysisScopeError::Kind::missingTitle},
        {"line breaks", {lineBreaks}, CitationAnalysisScopeError::Kind::missingTitle},
        {"both in one", {both}, CitationAnalysisScopeError::Kind::unacceptedDocument},
        {"untitled first", {untitled, unaccepted}, CitationAnalysisScopeError::Kind::missingTitle},
        {"unaccepted first", {unaccepted, untitled}, CitationAnalysisScopeError::Kind::unacceptedDocument},
    };
    for (const FailureCase& c : cases) {
        try {
            CitationAnalysisRecordBuilder::build(c.inputs);
            // Reached only if build returned; any other exception type would escape the catch and
            // fail the test.
            ADD_FAILURE() << c.name << ": built";
        } catch (const CitationAnalysisScopeError& error) {
            EXPECT_EQ(error.kind(), c.expected) << c.name;
        }
    }
}

} // namespace
} // namespace quillbrae
