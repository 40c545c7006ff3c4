/*
 * Default values link the drafts to one another by test identifiers: the item is testID(1), the
 * batch 100, the revision 20 of artifact 21, the operation 40 on revision 20, the plan 60 for
 * batch 100, the journal 70 for plan 60 and its entry 80 for operation 40. Each draft's build()
 * passes its fields to the real record's constructor, building nested drafts through buildAll, and
 * PrintTo gives gtest a readable form of a validation error.
 */
#pragma once
// Test-only: mutable drafts of the workbench records, valid as built, so that each case of a
// validation table changes just the field it is about.

#include "Platform/ReferenceDate.h"
#include "Workbench/TalvikBundle.h"
#include "Workbench/WorkbenchValidationError.h"

#include "TestIDs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillbrae {

using testing::testID;

// Two distinct values in SHA-256's 64-hex-digit form: kHashA is the default artifact's content and
// the state before an action, kHashB the state after it and the finding's hash.
inline const std::string kHashA = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
inline const std::string kHashB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

inline std::chrono::system_clock::time_point makeDate(double secondsSinceReferenceDate)
{
    // The optional from moment is dereferenced directly, so this must only be given values that
    // moment accepts.
    return *ReferenceDate::moment(secondsSinceReferenceDate);
}

// Runs `validation` and gives the WorkbenchValidationError it raised, or nothing when it passed.
inline std::optional<WorkbenchValidationError> validationError(const std::function<void()>& validation)
{
    // Exceptions of other types pass through, so an unexpected failure reaches the test as an
    // error rather than as a pass.
    try {
        validation();
    } catch (const WorkbenchValidationError& error) {
        return error;
    }
    return std::nullopt;
}

// gtest finds PrintTo by argument-dependent lookup, so assertion failures show the kind followed
// by each detail that is set.
inline void PrintTo(const WorkbenchValidationError& error, std::ostream* out)
{
    *out << rawValue(error.kind());
    // Each optional detail is added only when present, e.g. a kind with a schema version prints as
    // the kind then " version 2".
    if (error.schemaVersion())
        *out << " version " << *error.schemaVersion();
    if (error.identifier())
        *out << ' ' << error.identifier()->uuidString();
    if (error.text())
        *out << " \"" << *error.text() << '"';
    if (error.consent())
        *out << ' ' << rawValue(*error.consent());
}

template <typename Draft>
auto buildAll(const std::vector<Draft>& drafts)
{
    // drafts.front() appears only inside decltype and is never evaluated, so an empty vector is
    // allowed and gives an empty result.
    std::vector<decltype(drafts.front().build())> built;
    for (const auto& draft : drafts)
        built.push_back(draft.build());
    return built;
}

struct ItemDraft {
    UUID id = testID(1);
    CaptureSource::Kind sourceKind = CaptureSource::Kind::localAccessReference;
    std::string referenceID = "grant-1";
    std::optional<std::string> remoteURI;
    std::string originalName = "paper.pdf";
    std::int64_t byteCount = 1024;
    std::optional<std::string> contentType = "com.adobe.pdf";
    std::optional<std::string> sha256 = kHashA;
    WorkbenchRoute route = WorkbenchRoute::papers;
    double confidence = 0.96;
    std::string ruleIdentifier = "type.document";
    std::string explanation = "Recognized paper or document format";

    CaptureItem build() const
    {
        return {id,
                CaptureSource(sourceKind, referenceID, remoteURI),
                originalName,
                byteCount,
                contentType,
                sha256,
                RoutingProposal(route, confidence, ruleIdentifier, explanation)};
    }
};

inline ItemDraft linkDraft(std::uint8_t n, std::string address)
{
    // A remote link with no bytes, content type or hash, routed to the inbox; n sets both the id
    // and the reference, e.g. n = 3 gives testID(3) and "link-3". The confidence, rule and
    // explanation keep the document defaults.
    ItemDraft draft;
    draft.id = testID(n);
    draft.sourceKind = CaptureSource::Kind::remoteReference;
    draft.referenceID = "link-" + std::to_string(n);
    draft.remoteURI = std::move(address);
    draft.originalName = "article";
    draft.byteCount = 0;
    draft.contentType.reset();
    draft.sha256.reset();
    draft.route = WorkbenchRoute::inbox;
    return draft;
}

struct BatchDraft {
    std::int64_t schemaVersion = 1;
    UUID id = testID(100);
    // The same moment as the revision's retrievedAt.
    std::chrono::system_clock::time_point capturedAt = makeDate(787000000.5);
    CaptureIntake intake = CaptureIntake::drop;
    CaptureState state = CaptureState::captured;
    CaptureIntent intent = CaptureIntent::proposeRoutes;
    std::optional<std::string> sourceApplication = "Files";
    // One default item, so a batch is valid as built.
    std::vector<ItemDraft> items{ItemDraft{}};

    CaptureBatch build() const
    {
        return {schemaVersion, id, capturedAt, intake, state, intent, sourceApplication, buildAll(items)};
    }
};

struct OperationDraft {
    UUID id = testID(40);
    ActionOperation::Kind kind = ActionOperation::Kind::copy;
    // The default revision's id, so the operation acts on that revision.
    UUID sourceRevisionID = testID(20);
    std::optional<ActionDestination> destination = ActionDestination("library", "papers/paper.pdf");
    // The precondition and the expected output share kHashA, since a copy leaves the content
    // unchanged.
    std::optional<ArtifactPrecondition> precondition = ArtifactPrecondition(kHashA);
    std::optional<CollisionDisposition> collisionDisposition = CollisionDisposition::uniquify;
    std::vector<ConsentRequirement> consentRequirements{ConsentRequirement::reviewedPlan};
    std::optional<ExpectedOutput> expectedOutput = ExpectedOutput("application/pdf", kHashA);

    ActionOperation build() const
    {
        return {id,
                kind,
                sourceRevisionID,
                destination,
                precondition,
                collisionDisposition,
                consentRequirements,
                expectedOutput};
    }
};

struct PlanDraft {
    std::int64_t schemaVersion = 1;
    UUID id = testID(60);
    // The default batch's id.
    std::optional<UUID> captureBatchID = testID(100);
    // The default moments run in order: capture, then the plan 99.75 seconds later, then the
    // journal's start and its completion.
    std::chrono::system_clock::time_point createdAt = makeDate(787000100.25);
    std::vector<OperationDraft> operations{OperationDraft{}};

    ActionPlan build() const { return {schemaVersion, id, captureBatchID, createdAt, buildAll(operations)}; }
};

struct EntryDraft {
    UUID id = testID(80);
    // The default operation's id.
    UUID operationID = testID(40);
    ActionOutcome outcome = ActionOutcome::succeeded;
    // The before-hash matches the operation's precondition, and the after-hash differs from it.
    std::optional<std::string> observedBeforeSHA256 = kHashA;
    std::optional<std::string> observedAfterSHA256 = kHashB;
    std::optional<InverseOperation> inverseOperation =
        InverseOperation(ActionOperation::Kind::deleteArtifact, ActionDestination("library", "papers/paper.pdf"));

    ActionJournalEntry build() const
    {
        return {id, operationID, outcome, observedBeforeSHA256, observedAfterSHA256, inverseOperation};
    }
};

struct JournalDraft {
    std::int64_t schemaVersion = 1;
    UUID id = testID(70);
    UUID planID = testID(60);
    std::chrono::system_clock::time_point startedAt = makeDate(787000200.0);
    std::optional<std::chrono::system_clock::time_point> completedAt = makeDate(787000201.75);
    std::vector<EntryDraft> entries{EntryDraft{}};

    ActionJournal build() const { return {schemaVersion, id, planID, startedAt, completedAt, buildAll(entries)}; }
};

struct RevisionDraft {
    std::int64_t schemaVersion = 1;
    UUID id = testID(20);
    // Kept apart from the revision's own id, testID(20).
    UUID artifactID = testID(21);
    std::string filename = "paper.pdf";
    std::optional<std::string> mediaType = "application/pdf";
    std::string sha256 = kHashA;
    std::int64_t byteCount = 1024;
    std::string provider = "capture";
    // The same reference as the default item's referenceID.
    std::string stableIdentifier = "grant-1";
    std::optional<std::string> providerRevision = "r1";
    std::optional<std::chrono::system_clock::time_point> retrievedAt = makeDate(787000000.5);
    std::optional<std::string> licenseIdentifier = "CC-BY-4.0";
    ArtifactLicense::GateState gateState = ArtifactLicense::GateState::open;
    // Left empty while the gate is open.
    std::optional<std::chrono::system_clock::time_point> acknowledgementDate;
    ArtifactSemantics semantics = ArtifactSemantics::exact;
    std::optional<UUID> parentCaptureBatchID = testID(100);
    std::vector<UUID> derivedFromRevisionIDs;

    ArtifactRevision build() const
    {
        return {schemaVersion,
                id,
                artifactID,
                filename,
                mediaType,
                ArtifactIdentity(sha256, byteCount),
                ArtifactProvenance(provider, stableIdentifier, providerRevision, retrievedAt),
                ArtifactLicense(licenseIdentifier, gateState, acknowledgementDate),
                semantics,
                parentCaptureBatchID,
                derivedFromRevisionIDs};
    }
};

struct BundleDraft {
    std::int64_t schemaVersion = 1;
    UUID id = testID(1);
    TalvikProducer producer{"Quillbrae", "1.0", {"capture", "routing"}};
    BatchDraft captureBatch;
    std::vector<RevisionDraft> artifactRevisions{RevisionDraft{}};
    // testID(90) is used by no other draft.
    std::vector<TalvikBundleReference> findingReferences{
        TalvikBundleReference(testID(90), "findings/summary.json", kHashB)};
    std::vector<PlanDraft> actionPlans{PlanDraft{}};
    std::vector<JournalDraft> journals{JournalDraft{}};
    std::optional<TalvikBundleSignature> signature = TalvikBundleSignature("ed25519", "key-1", "c2lnbmF0dXJl");

    TalvikBundle build() const
    {
        // captureBatch is built once from its draft; each list of drafts goes through buildAll,
        // while the producer, finding references and signature are passed as stored.
        return {schemaVersion,
                id,
                producer,
                captureBatch.build(),
                buildAll(artifactRevisions),
                findingReferences,
                buildAll(actionPlans),
                buildAll(journals),
                signature};
    }
};

} // namespace quillbrae
