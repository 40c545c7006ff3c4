/*
 * Tests of how workbench records are written to and read from JSON. They cover exact output text,
 * full round trips, optional fields left out, lenient reading, and read failures with their kind
 * and key path. readRecord parses text and hands the document to a record's fromJSON. roundTrip
 * writes a record with toJSON and reads it back, so an equality check shows that every field
 * survived.
 */
#include "Workbench/WorkbenchJSON.h"

#include "WorkbenchTestDrafts.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// Parses the text, then reads the record through a JSONReader over that document; any parse or
// read error is thrown to the caller.
template <typename Record>
Record readRecord(std::string_view text)
{
    const auto document = parseJSON(text);
    return Record::fromJSON(JSONReader(document));
}

// Encode then decode, so comparing the result with the input checks both directions at once.
template <typename Record>
Record roundTrip(const Record& record)
{
    return readRecord<Record>(encodeJSON(record.toJSON()));
}

// An exact string comparison pins key order, UUID case, number formatting and how nested records
// are shaped, all in one test.
TEST(WorkbenchJSON, WritesKeysInFieldOrderWithUpperCaseUUIDsAndReferenceDates)
{
    BatchDraft draft;
    // The id is given in lower case, and the expected text shows it written in upper case.
    draft.id = *UUID::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
    draft.items = {linkDraft(0xAB, "https://example.org/a")};
    EXPECT_EQ(encodeJSON(draft.build().toJSON()),
              R"({"schemaVersion":1,"id":"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D","capturedAt":787000000.5,)"
              R"("intake":"drop","state":"captured","intent":"proposeRoutes","sourceApplication":"Files",)"
              R"("items":[{"id":"00000000-0000-0000-0000-0000000000AB",)"
              R"("source":{"kind":"remoteReference","referenceID":"link-171","remoteURI":"https://example.org/a"},)"
              R"("originalName":"article","byteCount":0,)"
              R"("routing":{"route":"inbox","confidence":0.96,"ruleIdentifier":"type.document",)"
              R"("explanation":"Recognized paper or document format"}}]})");
}

// Fields are set to uncommon values so the round trip covers them, not just the drafted defaults.
TEST(WorkbenchJSON, EveryRecordSurvivesARoundTrip)
{
    BundleDraft draft;
    draft.captureBatch.items.push_back(linkDraft(2, "http://example.org/b"));
    // Reading does not validate, so a text that is not a hash still round-trips.
    draft.captureBatch.items[1].sha256 = "not checked while reading";
    draft.artifactRevisions[0].gateState = ArtifactLicense::GateState::accepted;
    // A negative, fractional moment checks that dates keep their sign and their fraction.
    draft.artifactRevisions[0].acknowledgementDate = makeDate(-12.125);
    // The list keeps its repeat and its order, so consent requirements are coded as a list rather
    // than a set.
    draft.actionPlans[0].operations[0].consentRequirements = {
        ConsentRequirement::reviewedPlan, ConsentRequirement::destructiveChange, ConsentRequirement::reviewedPlan};
    draft.actionPlans[0].operations[0].collisionDisposition = CollisionDisposition::replaceAfterConsent;
    draft.actionPlans[0].operations[0].expectedOutput = ExpectedOutput(std::nullopt, std::nullopt);
    draft.journals[0].entries[0].inverseOperation =
        InverseOperation(ActionOperation::Kind::exportArtifact, std::nullopt);

    const auto bundle = draft.build();
    EXPECT_EQ(roundTrip(bundle), bundle);

    // A second round trip with optional fields removed, to check that their absence also survives.
    draft.signature.reset();
    draft.captureBatch.sourceApplication.reset();
    draft.journals[0].completedAt.reset();
    const auto unsigned_ = draft.build();
    EXPECT_EQ(roundTrip(unsigned_), unsigned_);
    // An absent signature is left out of the output rather than written as null.
    EXPECT_FALSE(unsigned_.toJSON().contains("signature"));
}

// Absent optional fields are left out at every depth, including inside the nested license; an
// empty list is still written, as [].
TEST(WorkbenchJSON, AbsentOptionalFieldsAreLeftOut)
{
    RevisionDraft draft;
    draft.mediaType.reset();
    draft.parentCaptureBatchID.reset();
    draft.licenseIdentifier.reset();
    const auto json = draft.build().toJSON();
    EXPECT_FALSE(json.contains("mediaType"));
    EXPECT_FALSE(json.contains("parentCaptureBatchID"));
    EXPECT_FALSE(json["license"].contains("identifier"));
    EXPECT_FALSE(json["license"].contains("acknowledgementDate"));
    EXPECT_EQ(encodeJSON(json["derivedFromRevisionIDs"]), "[]");

    OperationDraft operation;
    operation.destination.reset();
    operation.collisionDisposition.reset();
    // An expected output with both parts absent is still written, as an empty object, while the
    // absent destination and collision disposition are left out.
    operation.expectedOutput = ExpectedOutput(std::nullopt, std::nullopt);
    EXPECT_EQ(encodeJSON(operation.build().toJSON()),
              R"({"id":"00000000-0000-0000-0000-000000000028","kind":"copy",)"
              R"("sourceRevisionID":"00000000-0000-0000-0000-000000000014",)"
              R"("precondition":{"expectedSourceSHA256":")"
                  + kHashA + R"("},"consentRequirements":["reviewedPlan"],"expectedOutput":{}})");
}

// Covers lenient reading: lower-case UUIDs, null read as an absent optional, an unknown "note" key
// skipped, and an unsupported schema version accepted.
TEST(WorkbenchJSON, ReadsLowerCaseUUIDsNullsAsAbsentAndIgnoresUnknownKeys)
{
    const auto plan = readRecord<ActionPlan>(
        R"({"schemaVersion":7,"id":"a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d","captureBatchID":null,)"
        R"("createdAt":-0.5,"operations":[],"note":"ignored"})");
    EXPECT_EQ(plan.schemaVersion(), 7);
    EXPECT_EQ(plan.id(), *UUID::parse("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"));
    EXPECT_EQ(plan.captureBatchID(), std::nullopt);
    EXPECT_EQ(plan.createdAt(), makeDate(-0.5));
    // Reading never validates; the validator rejects what was read.
    EXPECT_EQ(validationError([&] { plan.validate({}); }), WorkbenchValidationError::unsupportedSchemaVersion(7));
}

// Fails the test if reading succeeds, otherwise checks the error's kind and its key path. An
// exception of any other type escapes and fails the test.
template <typename Record>
void expectReadError(std::string_view json, JSONReadError::Kind kind, std::string_view path, std::string_view name)
{
    try {
        readRecord<Record>(json);
        ADD_FAILURE() << name << ": read without error";
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), kind) << name;
        EXPECT_EQ(error.path(), path) << name;
    }
}

// path is the dotted key path with list indexes in brackets, as in "entries[0].outcome".
struct ReadFailureCase {
    std::string name;
    std::string json;
    JSONReadError::Kind kind;
    std::string path;
};

TEST(WorkbenchJSON, ReadingFailsOnMissingKeysWrongTypesAndUnknownCases)
{
    using Kind = JSONReadError::Kind;
    // journal and entry are unterminated fragments; each case appends the rest of the object.
    const std::string journal = R"({"schemaVersion":1,"id":"00000000-0000-0000-0000-000000000046",)"
                                R"("planID":"00000000-0000-0000-0000-00000000003C",)";
    const std::string entry = R"("entries":[{"id":"00000000-0000-0000-0000-000000000050",)"
                              R"("operationID":"00000000-0000-0000-0000-000000000028",)";
    // A missing key gives keyNotFound, while a required key holding null gives valueNotFound; a
    // case text matches only its exact spelling, so "Succeeded" is rejected.
    const ReadFailureCase cases[] = {
        {"no entries", journal + R"("startedAt":1})", Kind::keyNotFound, "entries"},
        {"date as text", journal + R"("startedAt":"2024-01-01","entries":[]})", Kind::typeMismatch, "startedAt"},
        {"null required key", journal + R"("startedAt":null,"entries":[]})", Kind::valueNotFound, "startedAt"},
        {"schema version as text",
         R"({"schemaVersion":"1","id":"00000000-0000-0000-0000-000000000046",)"
         R"("planID":"00000000-0000-0000-0000-00000000003C","startedAt":1,"entries":[]})",
         Kind::typeMismatch, "schemaVersion"},
        {"unknown outcome", journal + R"("startedAt":1,)" + entry + R"("outcome":"Succeeded"}]})", Kind::invalidValue,
         "entries[0].outcome"},
        {"unknown inverse kind",
         journal + R"("startedAt":1,)" + entry + R"("outcome":"failed","inverseOperation":{"kind":"move"}}]})",
         Kind::invalidValue, "entries[0].inverseOperation.kind"},
        {"malformed identifier", journal + R"("startedAt":1,"entries":[{"id":"x"}]})", Kind::invalidValue,
         "entries[0].id"},
    };
    for (const auto& c : cases)
        expectReadError<ActionJournal>(c.json, c.kind, c.path, c.name);

    // Only the second consent is unknown, so the path names index 1.
    expectReadError<ActionOperation>(R"({"id":"00000000-0000-0000-0000-000000000028","kind":"delete",)"
                                     R"("sourceRevisionID":"00000000-0000-0000-0000-000000000014",)"
                                     R"("consentRequirements":["reviewedPlan","everything"]})",
                                     Kind::invalidValue, "consentRequirements[1]", "unknown consent");
    expectReadError<ActionPlan>(R"({"schemaVersion":1,"id":"00000000-0000-0000-0000-00000000003C","createdAt":0})",
                                Kind::keyNotFound, "operations", "plan without operations");
    // The empty sha256 does not stop the read; the error reported is the fractional byteCount,
    // which must be a whole number.
    expectReadError<ArtifactRevision>(
        R"({"schemaVersion":1,"id":"00000000-0000-0000-0000-000000000014",)"
        R"("artifactID":"00000000-0000-0000-0000-000000000015","filename":"a","identity":{"sha256":"","byteCount":1.5},)"
        R"("provenance":{"provider":"p","stableIdentifier":"s"},"license":{"gateState":"open"},"semantics":"exact",)"
        R"("derivedFromRevisionIDs":[]})",
        Kind::typeMismatch, "identity.byteCount", "fractional byte count");
}

} // namespace
} // namespace quillbrae
