/*
 * Table-driven tests of bundle validation. Each case builds a fresh BundleDraft, applies one
 * change, builds the bundle and calls validate with the case's signature requirement. The expected
 * value is the single error validate should report, or nothing when the bundle must pass. Where a
 * case breaks two rules, the expected error shows which rule validate checks first. The last check
 * pins the schema version that the "schema version 2" case treats as unsupported.
 */
#include "Workbench/TalvikBundle.h"

#include "WorkbenchTestDrafts.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Error = WorkbenchValidationError;

// change edits the freshly drafted bundle, requireSignature is passed straight to validate, and an
// empty expected means validate must not fail.
struct BundleCase {
    std::string_view name;
    std::function<void(BundleDraft&)> change;
    bool requireSignature;
    std::optional<Error> expected;
};

// Strips every list but leaves the capture batch, so a bundle holding only its batch can be
// checked on its own.
void emptyLists(BundleDraft& b)
{
    b.artifactRevisions.clear();
    b.findingReferences.clear();
    b.actionPlans.clear();
    b.journals.clear();
}

// A revision with id 22 derived from testID(20), the id the cases treat as the drafted revision's,
// so it resolves inside the bundle.
RevisionDraft secondRevision()
{
    RevisionDraft revision;
    revision.id = testID(22);
    revision.derivedFromRevisionIDs = {testID(20)};
    return revision;
}

// A plan with new ids, 61 for the plan and 41 for its first operation, so it clashes with nothing
// drafted. It writes operations[0], so it relies on a default PlanDraft holding at least one
// operation.
PlanDraft secondPlan()
{
    PlanDraft plan;
    plan.id = testID(61);
    plan.operations[0].id = testID(41);
    return plan;
}

// Cases are grouped by the part of the bundle they break; the comments in the table mark the
// groups.
const BundleCase kBundleCases[] = {
    {"valid as drafted, signature required", [](BundleDraft&) {}, true, std::nullopt},
    {"only a valid batch", emptyLists, false, std::nullopt},
    {"schema version 2", [](BundleDraft& b) { b.schemaVersion = 2; }, false, Error::unsupportedSchemaVersion(2)},
    // The producer.
    {"empty producer name", [](BundleDraft& b) { b.producer = TalvikProducer("", "1.0", {}); }, false,
     Error::invalidSourceReference("")},
    {"empty producer version", [](BundleDraft& b) { b.producer = TalvikProducer("Quillbrae", "", {}); }, false,
     Error::invalidSourceReference("Quillbrae")},
    {"producer name of one space", [](BundleDraft& b) { b.producer = TalvikProducer(" ", "1.0", {}); }, false,
     std::nullopt},
    // The signature is checked for presence only.
    {"unsigned, not required", [](BundleDraft& b) { b.signature.reset(); }, false, std::nullopt},
    {"unsigned, required", [](BundleDraft& b) { b.signature.reset(); }, true, Error::missingBundleSignature()},
    {"signature without value, not required",
     [](BundleDraft& b) { b.signature = TalvikBundleSignature("ed25519", "key-1", ""); }, false,
     Error::missingBundleSignature()},
    {"signature without algorithm", [](BundleDraft& b) { b.signature = TalvikBundleSignature("", "key-1", "x"); },
     false, Error::missingBundleSignature()},
    {"signature without key", [](BundleDraft& b) { b.signature = TalvikBundleSignature("ed25519", "", "x"); }, true,
     Error::missingBundleSignature()},
    {"signature of any value", [](BundleDraft& b) { b.signature = TalvikBundleSignature("a", "k", "not checked"); },
     true, std::nullopt},
    // The embedded batch.
    {"batch without items",
     [](BundleDraft& b) {
         // With the lists also emptied, this case differs from "only a valid batch" only by the
         // missing items, which validate reports as emptyCaptureBatch.
         emptyLists(b);
         b.captureBatch.items.clear();
     },
     false, Error::emptyCaptureBatch()},
    // Identifiers within each list.
    {"two revisions with one id",
     [](BundleDraft& b) {
         // The copy differs by its blank filename, yet duplicateIdentifier is expected, so a
         // revision's identity is its id alone.
         b.artifactRevisions.push_back(b.artifactRevisions[0]);
         b.artifactRevisions[1].filename = "";
     },
     false, Error::duplicateIdentifier()},
    {"a revision and a plan with one id",
     [](BundleDraft& b) {
         // The plan takes the revision's id and the journal follows it so that it still names a
         // plan; passing shows that ids need only be unique within one list.
         b.actionPlans[0].id = testID(20);
         b.journals[0].planID = testID(20);
     },
     false, std::nullopt},
    {"two references with one id",
     [](BundleDraft& b) { b.findingReferences.push_back(TalvikBundleReference(testID(90), "other.json", kHashA)); },
     false, Error::duplicateIdentifier()},
    {"two journals with one id",
     [](BundleDraft& b) {
         // The copy has no entries, but it still collides on id with the original journal.
         b.journals.push_back(b.journals[0]);
         b.journals[1].entries.clear();
     },
     false, Error::duplicateIdentifier()},
    // Revisions.
    {"invalid revision", [](BundleDraft& b) { b.artifactRevisions[0].sha256 = "abc"; }, false,
     Error::invalidSHA256("abc")},
    {"revision of another batch", [](BundleDraft& b) { b.artifactRevisions[0].parentCaptureBatchID = testID(101); },
     false, Error::danglingReference(testID(101))},
    {"revision without batch", [](BundleDraft& b) { b.artifactRevisions[0].parentCaptureBatchID.reset(); }, false,
     std::nullopt},
    {"revision derived from itself",
     [](BundleDraft& b) { b.artifactRevisions[0].derivedFromRevisionIDs = {testID(20)}; }, false, std::nullopt},
    {"revision derived from a later revision",
     [](BundleDraft& b) {
         // Revision 0 names 22 before revision 22 is appended, so derivations resolve against the
         // whole list regardless of order.
         b.artifactRevisions[0].derivedFromRevisionIDs = {testID(22)};
         b.artifactRevisions.push_back(secondRevision());
     },
     false, std::nullopt},
    {"revision derived from a stranger",
     [](BundleDraft& b) {
         // 20 resolves and 29 does not, so the error carries the first unresolved id.
         b.artifactRevisions[0].derivedFromRevisionIDs = {testID(20), testID(29)};
     },
     false, Error::danglingReference(testID(29))},
    // Finding references.
    {"reference path beginning with a slash",
     [](BundleDraft& b) { b.findingReferences[0] = TalvikBundleReference(testID(90), "/findings/a.json", kHashA); },
     false, Error::invalidRelativePath("/findings/a.json")},
    {"reference path with a parent piece",
     [](BundleDraft& b) { b.findingReferences[0] = TalvikBundleReference(testID(90), "findings/../../a", kHashA); },
     false, Error::invalidRelativePath("findings/../../a")},
    {"reference hash of 63",
     [](BundleDraft& b) { b.findingReferences[0] = TalvikBundleReference(testID(90), "a.json", kHashA.substr(1)); },
     false, Error::invalidSHA256(kHashA.substr(1))},
    {"bad reference before bad plan",
     [](BundleDraft& b) {
         // Both the reference path and the plan's batch are broken; the reference error is
         // expected, so references are checked before plans.
         b.findingReferences[0] = TalvikBundleReference(testID(90), "", kHashA);
         b.actionPlans[0].captureBatchID = testID(101);
     },
     false, Error::invalidRelativePath("")},
    // Plans.
    {"two plans sharing an operation id",
     [](BundleDraft& b) {
         // Each plan is valid on its own, but operation 40 appears in two plans, so operation ids
         // must be unique across the whole bundle.
         auto plan = secondPlan();
         plan.operations[0].id = testID(40);
         b.actionPlans.push_back(plan);
     },
     false, Error::duplicateIdentifier()},
    {"plan of another batch", [](BundleDraft& b) { b.actionPlans[0].captureBatchID = testID(101); }, false,
     Error::danglingReference(testID(101))},
    {"plan without batch", [](BundleDraft& b) { b.actionPlans[0].captureBatchID.reset(); }, false, std::nullopt},
    {"plan reading a revision not in the bundle",
     [](BundleDraft& b) { b.actionPlans[0].operations[0].sourceRevisionID = testID(29); }, false,
     Error::danglingReference(testID(29))},
    {"invalid plan", [](BundleDraft& b) { b.actionPlans[0].schemaVersion = 3; }, false,
     Error::unsupportedSchemaVersion(3)},
    // Journals.
    {"journal of an unknown plan", [](BundleDraft& b) { b.journals[0].planID = testID(69); }, false,
     Error::danglingReference(testID(69))},
    {"journal without any plan", [](BundleDraft& b) { b.actionPlans.clear(); }, false,
     Error::danglingReference(testID(60))},
    {"journal entry naming another plan's operation",
     [](BundleDraft& b) {
         // The journal belongs to plan 60, yet its entry names operation 41 of plan 61; an entry
         // resolves only against its own plan's operations.
         b.actionPlans.push_back(secondPlan());
         b.journals[0].entries[0].operationID = testID(41);
     },
     false, Error::danglingReference(testID(41))},
    {"invalid journal", [](BundleDraft& b) { b.journals[0].entries[0].observedAfterSHA256.reset(); }, false,
     Error::invalidJournalEntry(testID(80))},
    {"plan without journal and unused revision",
     [](BundleDraft& b) {
         // A plan with no journal, a revision nothing uses, and producer extras of blank texts all
         // pass, even with a signature required.
         b.journals.clear();
         b.artifactRevisions.push_back(secondRevision());
         b.producer = TalvikProducer("Quillbrae", "1.0", {"", " "});
     },
     true, std::nullopt},
};

TEST(TalvikBundle, ValidationReportsTheFirstFailingRule)
{
    // A new draft per case keeps each change from leaking into the next case.
    for (const auto& c : kBundleCases) {
        BundleDraft draft;
        c.change(draft);
        auto bundle = draft.build();
        // validationError runs the call and its result is compared with the expected error; the
        // case name labels any failure.
        EXPECT_EQ(validationError([&] { bundle.validate(c.requireSignature); }), c.expected) << c.name;
    }
    // Version 1 is the only one accepted, so the "schema version 2" case depends on this value.
    EXPECT_EQ(TalvikBundle::currentSchemaVersion, 1);
}

} // namespace
} // namespace quillbrae
