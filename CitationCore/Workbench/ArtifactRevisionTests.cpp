/*
 * Checks ArtifactRevision validation against a table of edits to a valid RevisionDraft, each
 * paired with the first error validate should throw or with none. It also checks how its
 * enumerations code as text. Each row starts from a fresh draft, so edits never carry over between
 * rows.
 */
#include "Workbench/ArtifactRevision.h"

#include "WorkbenchTestDrafts.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Error = WorkbenchValidationError;
using GateState = ArtifactLicense::GateState;

// One table row: a label shown on failure, an edit applied to the default draft, and the expected
// error, empty when the revision must pass.
struct RevisionCase {
    std::string_view name;
    std::function<void(RevisionDraft&)> change;
    std::optional<Error> expected;
};

// The rows show that only an empty file name fails while a name of blanks passes, byte count 0
// passes and -1 fails, and a hash may be upper case but needs its full length. An empty stable
// identifier reports an empty reference, where the other source failures report "grant-1".
const RevisionCase kRevisionCases[] = {
    {"valid as drafted", [](RevisionDraft&) {}, std::nullopt},
    {"schema version 2 with an empty file name",
     [](RevisionDraft& r) {
         // The schema version is checked before the file name, so this revision reports version 2
         // even though its name is empty.
         r.schemaVersion = 2;
         r.filename = "";
     },
     Error::unsupportedSchemaVersion(2)},
    {"empty file name", [](RevisionDraft& r) { r.filename = ""; }, Error::invalidSourceReference("grant-1")},
    {"file name of blanks", [](RevisionDraft& r) { r.filename = "  "; }, std::nullopt},
    {"byte count -1", [](RevisionDraft& r) { r.byteCount = -1; }, Error::invalidSourceReference("grant-1")},
    {"byte count 0", [](RevisionDraft& r) { r.byteCount = 0; }, std::nullopt},
    {"empty provider", [](RevisionDraft& r) { r.provider = ""; }, Error::invalidSourceReference("grant-1")},
    {"empty stable identifier", [](RevisionDraft& r) { r.stableIdentifier = ""; }, Error::invalidSourceReference("")},
    {"empty file name before bad hash",
     [](RevisionDraft& r) {
         // With both the file name and the hash broken, the source reference error wins, so the
         // file name is checked before the hash.
         r.filename = "";
         r.sha256 = "";
     },
     Error::invalidSourceReference("grant-1")},
    {"capital hash",
     [](RevisionDraft& r) { r.sha256 = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"; },
     std::nullopt},
    {"hash of 40", [](RevisionDraft& r) { r.sha256 = kHashA.substr(0, 40); },
     Error::invalidSHA256(kHashA.substr(0, 40))},
    {"acknowledgement required without a date",
     [](RevisionDraft& r) { r.gateState = GateState::acknowledgementRequired; }, std::nullopt},
    {"accepted without a date", [](RevisionDraft& r) { r.gateState = GateState::accepted; }, std::nullopt},
    {"no optional fields",
     [](RevisionDraft& r) {
         // Every optional field may be absent and the revision still passes.
         r.mediaType.reset();
         r.parentCaptureBatchID.reset();
         r.licenseIdentifier.reset();
         r.providerRevision.reset();
         r.retrievedAt.reset();
     },
     std::nullopt},
    {"derived from itself and from strangers",
     [](RevisionDraft& r) {
         // Derivation links are not checked against the revision's own id or against any known
         // revision.
         r.derivedFromRevisionIDs = {r.id, testID(99)};
     },
     std::nullopt},
};

TEST(ArtifactRevision, ValidationReportsTheFirstFailingRule)
{
    for (const auto& c : kRevisionCases) {
        RevisionDraft draft;
        c.change(draft);
        auto revision = draft.build();
        // validationError yields the error thrown by validate, or none, and streaming the name
        // labels which row failed.
        EXPECT_EQ(validationError([&] { revision.validate(); }), c.expected) << c.name;
    }
}

TEST(ArtifactRevision, EnumerationsCodeAsTheirTexts)
{
    EXPECT_EQ(rawValue(GateState::acknowledgementRequired), "acknowledgementRequired");
    // Texts must match case names exactly: "unknown" parses to its case, while "copy" names no
    // ArtifactSemantics case and gives nullopt.
    EXPECT_EQ(fromRawValue<GateState>("unknown"), GateState::unknown);
    EXPECT_EQ(fromRawValue<ArtifactSemantics>("sampled"), ArtifactSemantics::sampled);
    EXPECT_EQ(fromRawValue<ArtifactSemantics>("copy"), std::nullopt);
    EXPECT_EQ(ArtifactRevision::currentSchemaVersion, 1);
}

} // namespace
} // namespace quillbrae
