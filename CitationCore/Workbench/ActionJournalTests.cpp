/*
 * Tests ActionJournal's validation order, its undo rule and the text form of its outcomes. Each
 * case edits a fresh JournalDraft, builds a journal and compares the result with the expected one.
 * Validation runs against a plan of operations testID(40) and testID(41), and every undo case asks
 * about testID(40). As the first case of each table expects, the drafted journal is valid and its
 * single entry can be undone against kHashB.
 */
#include "Workbench/ActionJournal.h"

#include "WorkbenchTestDrafts.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using Error = WorkbenchValidationError;

const std::unordered_set<UUID> kKnownOperations{testID(40), testID(41)};

// Gives the second entry its own id and the other known operation, so adding it alone breaks no
// rule.
EntryDraft secondEntry()
{
    EntryDraft entry;
    entry.id = testID(81);
    entry.operationID = testID(41);
    return entry;
}

struct JournalCase {
    std::string_view name;
    std::function<void(JournalDraft&)> change;
    std::optional<Error> expected;
};

const JournalCase kJournalCases[] = {
    {"valid as drafted", [](JournalDraft&) {}, std::nullopt},
    {"no entries", [](JournalDraft& j) { j.entries.clear(); }, std::nullopt},
    {"schema version 2", [](JournalDraft& j) { j.schemaVersion = 2; }, Error::unsupportedSchemaVersion(2)},
    {"two entries for one operation, one unknown",
     [](JournalDraft& j) {
         // Both entries share the unknown operation 49; the duplicate check runs first, so
         // duplicateIdentifier is expected rather than danglingReference.
         j.entries[0].operationID = testID(49);
         j.entries.push_back(secondEntry());
         j.entries[1].operationID = testID(49);
     },
     Error::duplicateIdentifier()},
    {"two entries with one id",
     [](JournalDraft& j) {
         j.entries.push_back(secondEntry());
         j.entries[1].id = j.entries[0].id;
     },
     Error::duplicateIdentifier()},
    {"unknown operation of a failed entry",
     [](JournalDraft& j) {
         // An unknown operation is rejected whatever the entry's outcome.
         j.entries[0].operationID = testID(49);
         j.entries[0].outcome = ActionOutcome::failed;
     },
     Error::danglingReference(testID(49))},
    {"failed entry without hashes or inverse",
     [](JournalDraft& j) {
         j.entries[0].outcome = ActionOutcome::failed;
         j.entries[0].observedBeforeSHA256.reset();
         j.entries[0].observedAfterSHA256.reset();
         j.entries[0].inverseOperation.reset();
     },
     std::nullopt},
    {"skipped entry with a malformed hash",
     [](JournalDraft& j) {
         // A malformed hash passes here because hashes are checked only on succeeded entries.
         j.entries[0].outcome = ActionOutcome::skipped;
         j.entries[0].observedAfterSHA256 = "not a hash";
     },
     std::nullopt},
    {"succeeded without an after-hash", [](JournalDraft& j) { j.entries[0].observedAfterSHA256.reset(); },
     Error::invalidJournalEntry(testID(80))},
    {"succeeded without a before-hash", [](JournalDraft& j) { j.entries[0].observedBeforeSHA256.reset(); },
     Error::invalidJournalEntry(testID(80))},
    {"succeeded with an after-hash of 63", [](JournalDraft& j) { j.entries[0].observedAfterSHA256 = kHashB.substr(1); },
     Error::invalidJournalEntry(testID(80))},
    {"succeeded with capital hashes",
     [](JournalDraft& j) {
         // Capital hexadecimal passes validation.
         j.entries[0].observedBeforeSHA256 = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
         j.entries[0].observedAfterSHA256 = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
     },
     std::nullopt},
    {"succeeded without inverse", [](JournalDraft& j) { j.entries[0].inverseOperation.reset(); }, std::nullopt},
    {"no completion date", [](JournalDraft& j) { j.completedAt.reset(); }, std::nullopt},
};

TEST(ActionJournal, ValidationReportsTheFirstFailingRule)
{
    // Each case starts from a fresh draft.
    for (const auto& c : kJournalCases) {
        JournalDraft draft;
        c.change(draft);
        auto journal = draft.build();
        EXPECT_EQ(validationError([&] { journal.validate(kKnownOperations); }), c.expected) << c.name;
    }
}

struct UndoCase {
    std::string_view name;
    std::function<void(JournalDraft&)> change;
    std::string currentSHA256;
    bool expected;
};

// The name marks this as kHashB in capitals, which the case names below rely on.
const std::string kUpperHashB = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

const UndoCase kUndoCases[] = {
    {"after-hash equals the current hash", [](JournalDraft&) {}, kHashB, true},
    {"same hash in capitals", [](JournalDraft&) {}, kUpperHashB, true},
    {"recorded in capitals, current in small letters",
     [](JournalDraft& j) { j.entries[0].observedAfterSHA256 = kUpperHashB; }, kHashB, true},
    {"same hash in fullwidth digits and letters", [](JournalDraft&) {}, kHashB.substr(0, 62) + "\uFF15\uFF15", true},
    {"differs in one character", [](JournalDraft&) {}, kHashB.substr(0, 63) + "4", false},
    {"current hash of 65", [](JournalDraft&) {}, kHashB + "5", false},
    {"current hash empty", [](JournalDraft&) {}, "", false},
    {"no inverse", [](JournalDraft& j) { j.entries[0].inverseOperation.reset(); }, kHashB, false},
    {"inverse without destination",
     [](JournalDraft& j) {
         // A destination is not needed; the presence of any inverse operation is enough.
         j.entries[0].inverseOperation = InverseOperation(ActionOperation::Kind::rename, std::nullopt);
     },
     kHashB, true},
    {"failed", [](JournalDraft& j) { j.entries[0].outcome = ActionOutcome::failed; }, kHashB, false},
    {"skipped", [](JournalDraft& j) { j.entries[0].outcome = ActionOutcome::skipped; }, kHashB, false},
    {"no after-hash", [](JournalDraft& j) { j.entries[0].observedAfterSHA256.reset(); }, kHashB, false},
    {"malformed after-hash", [](JournalDraft& j) { j.entries[0].observedAfterSHA256 = "zz"; }, "zz", false},
    {"no entry for the operation", [](JournalDraft& j) { j.entries[0].operationID = testID(41); }, kHashB, false},
    {"only the first entry decides",
     [](JournalDraft& j) {
         // The first entry for operation 40 failed, so canUndo returns false without looking at
         // the added entry. validate would reject this journal as a duplicate, but canUndo does
         // not validate.
         j.entries[0].outcome = ActionOutcome::failed;
         auto later = secondEntry();
         later.operationID = testID(40);
         j.entries.push_back(later);
     },
     kHashB, false},
};

TEST(ActionJournal, CanUndoOnlyWhatSucceededWithAnInverseAndIsUnchanged)
{
    for (const auto& c : kUndoCases) {
        JournalDraft draft;
        c.change(draft);
        EXPECT_EQ(draft.build().canUndo(testID(40), c.currentSHA256), c.expected) << c.name;
    }
}

TEST(ActionJournal, OutcomesCodeAsTheirTexts)
{
    // allCases lists outcomes in declaration order, and raw values match case-sensitively, so
    // "Succeeded" is not recognized.
    EXPECT_EQ(allCases<ActionOutcome>(),
              (std::array{ActionOutcome::succeeded, ActionOutcome::failed, ActionOutcome::skipped}));
    EXPECT_EQ(fromRawValue<ActionOutcome>("skipped"), ActionOutcome::skipped);
    EXPECT_EQ(fromRawValue<ActionOutcome>("Succeeded"), std::nullopt);
    EXPECT_EQ(ActionJournal::currentSchemaVersion, 1);
}

} // namespace
} // namespace quillbrae
