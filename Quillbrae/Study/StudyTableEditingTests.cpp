/*
 * Tests for the table edits of StudyArtifactReviewService and for StudyArtifactEditHistory. The
 * fixture stores a project and one table candidate whose payload is a one-row, four-column grid in
 * a temporary store. Each test edits through the service and then reads the payload back with
 * decodePayload. Cell text is parsed by column type, headers are renamed and checked, snapshots
 * are restored as given, and edits are refused unless the candidate is a pending table. After each
 * edit, the tests check that the context has no unsaved changes. The history test traces undo and
 * redo over plain byte payloads.
 */
#include "Study/StudyArtifactEditHistory.h"
#include "Study/StudyArtifactReviewService.h"

#include "Study/StudyArtifactReviewError.h"
#include "StudyReviewTesting.h"
#include "Tabular/TabularDataset.h"
#include "Tabular/TabularDatasetError.h"
#include "TabularValueShorthands.h"
#include "TemporaryAppStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillbrae {
namespace {

using testing::boolean;
using testing::canonicalGrid;
using testing::integer;
using testing::null;
using testing::real;
using testing::reviewFailure;
using testing::text;
using Kind = StudyArtifactReviewError::Kind;

// The column indices used below are 0 string, 1 integer, 2 double and 3 boolean.
const std::vector<TabularColumn> kColumns = {
    {"Arm", TabularType::string},
    {"Dose", TabularType::integer},
    {"Ratio", TabularType::double_},
    {"Blinded", TabularType::boolean},
};

class StudyTableEditingTest : public ::testing::Test {
protected:
    // The project is inserted before the candidate that refers to it. The save gives every test a
    // context with no pending changes, so the later hasChanges checks only see what an edit leaves
    // behind.
    void SetUp() override
    {
        context().insert(project);
        // The table kind and the canonical grid are what the edits need; row 0 holds "A", 10, 0.5
        // and true in the column order of kColumns.
        candidate = std::make_shared<StudyArtifactCandidateEntity>(
            "identity", project, QUuid::createUuid(), "hash", 1, StudyArtifactCandidateKind::table, QUuid::createUuid(),
            1, "x", "1", "caption-grid-v2", "Table 1", "Doses", 0.9, "caption-pipe-grid-v2",
            canonicalGrid(kColumns, {{text("A"), integer(10), real(0.5), boolean(true)}}));
        context().insert(candidate);
        context().save();
    }

    StoreContext& context() { return store.context(); }
    // Decodes the payload on every call, so each read sees the latest stored edit.
    TabularDataset table() const { return StudyArtifactReviewService::decodePayload(*candidate); }
    TabularValue cell(std::size_t column) const { return table().rows().at(0).at(column); }

    // Checks that a header issue concerns a whole column (no row) and names the column that was
    // asked about, then returns only its sentence.
    std::optional<QString> headerIssue(const QString& header, std::int64_t column) const
    {
        const auto issue = StudyArtifactReviewService::headerValidationMessage(header, column, *candidate);
        if (issue) {
            EXPECT_EQ(issue->row, std::nullopt);
            EXPECT_EQ(issue->column, column);
            return issue->message;
        }
        return std::nullopt;
    }

    testing::TemporaryAppStore store;
    std::shared_ptr<ResearchProject> project = std::make_shared<ResearchProject>("Trial");
    std::shared_ptr<StudyArtifactCandidateEntity> candidate;
};

// Worked cases: " -7 " is trimmed to -7; "12.0", "1e3" and a value past the int64 range are
// refused for an integer column; the double column takes "1e3" as 1000 and "0x10" as 16 but
// refuses "1,5"; booleans take yes/true/1 and no/0 in any letter case but refuse "off". White
// space alone stores null in every column, while non-blank string text is kept untrimmed.
TEST_F(StudyTableEditingTest, ACellTextIsReadAsItsColumnType)
{
    const struct {
        std::int64_t column;
        const char* typed;
        std::optional<TabularValue> stored; // none: refused with invalidCell
    } cases[] = {
        {1, "12", integer(12)},
        {1, "+12", integer(12)},
        {1, " -7 ", integer(-7)},
        {1, "12.0", std::nullopt},
        {1, "1e3", std::nullopt},
        {1, "12a", std::nullopt},
        {1, "99999999999999999999", std::nullopt},
        {1, "", null},
        {1, " \t\n", null},
        {2, "1.5", real(1.5)},
        {2, "1e3", real(1000)},
        {2, "0x10", real(16)},
        {2, "1,5", std::nullopt},
        {3, "Yes", boolean(true)},
        {3, "TRUE", boolean(true)},
        {3, "1", boolean(true)},
        {3, "no", boolean(false)},
        {3, "0", boolean(false)},
        {3, "off", std::nullopt},
        {3, "maybe", std::nullopt},
        {0, "  spaced  ", text("  spaced  ")},
        {0, "   ", null},
    };
    for (const auto& c : cases) {
        // Captured so that a refused edit can be shown to leave the payload byte for byte as it
        // was.
        const QByteArray before = *candidate->payloadData();
        const auto failure =
            reviewFailure([&] { StudyArtifactReviewService::updateCell(c.typed, 0, c.column, *candidate, context()); });
        if (c.stored) {
            EXPECT_EQ(failure, std::nullopt) << c.typed;
            EXPECT_EQ(cell(static_cast<std::size_t>(c.column)), *c.stored) << c.typed;
            // A successful edit stores the canonical encoding of the decoded table, not some other
            // spelling of the same grid.
            EXPECT_EQ(candidate->payloadData(), QByteArray::fromStdString(table().canonicalBytes({})));
        } else {
            EXPECT_EQ(failure, Kind::invalidCell) << c.typed;
            EXPECT_EQ(candidate->payloadData(), before) << c.typed;
        }
        // Holds in both branches: a success is already saved, and a refusal leaves nothing
        // pending.
        EXPECT_FALSE(context().hasChanges()) << c.typed;
    }
}

// These parse as doubles ("1e400" overflows to infinity), but the table itself refuses them. The
// error is a TabularDatasetError, not a review error, so it is caught directly instead of through
// reviewFailure.
TEST_F(StudyTableEditingTest, ANumberThatIsNotFiniteIsReadButRefusedByTheTable)
{
    const QByteArray before = *candidate->payloadData();
    for (const char* typed : {"nan", "inf", "-Infinity", "1e400"}) {
        try {
            StudyArtifactReviewService::updateCell(typed, 0, 2, *candidate, context());
            ADD_FAILURE() << typed << " was stored";
        } catch (const TabularDatasetError& error) {
            EXPECT_EQ(error.kind(), TabularDatasetError::Kind::incompatibleValue) << typed;
        }
        EXPECT_EQ(candidate->payloadData(), before) << typed;
    }
}

TEST_F(StudyTableEditingTest, ACellOutsideTheTableIsRefused)
{
    // Row 1 is past the single row, and column 4 is past the four columns. Negative indices are
    // refused as well, and every case reports invalidCell rather than invalidColumn.
    for (const auto& [row, column] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 4}, std::pair{0, -1}}) {
        EXPECT_EQ(
            reviewFailure([&] { StudyArtifactReviewService::updateCell("1", row, column, *candidate, context()); }),
            Kind::invalidCell)
            << row << "," << column;
    }
}

TEST_F(StudyTableEditingTest, AHeaderIsRenamedTrimmedAndKeepsItsType)
{
    // The surrounding space and tab are trimmed, and column 1 keeps its integer type.
    StudyArtifactReviewService::updateHeader(" Dose per day\t", 1, *candidate, context());
    EXPECT_EQ(table().columns().at(1), (TabularColumn{"Dose per day", TabularType::integer}));
    EXPECT_FALSE(context().hasChanges());

    try {
        StudyArtifactReviewService::updateHeader("   ", 1, *candidate, context());
        ADD_FAILURE() << "an empty header was stored";
    } catch (const TabularDatasetError& error) {
        EXPECT_EQ(error.kind(), TabularDatasetError::Kind::emptyColumnName);
    }
    // "Arm" is the exact name of column 0, so the table refuses it. "ARM" on the next line passes,
    // because the rename applies only the table's own rule.
    EXPECT_THROW(StudyArtifactReviewService::updateHeader("Arm", 1, *candidate, context()), TabularDatasetError);
    StudyArtifactReviewService::updateHeader("ARM", 1, *candidate, context());
    EXPECT_EQ(table().columns().at(1).name, "ARM") << "the rename alone applies only the table's own rule";
    // A column index past the table is a review error, unlike the empty and duplicate names above.
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::updateHeader("x", 4, *candidate, context()); }),
              Kind::invalidColumn);
}

// headerValidationMessage compares names trimmed and without regard to letter case. So "arm"
// clashes with "Arm", and " BLINDED " proposed for column 0 clashes with column 3. A column's own
// name passes, and an index outside the table is compared against every column.
TEST_F(StudyTableEditingTest, TheHeaderCheckUsesTheValidationRuleOfLetterCase)
{
    EXPECT_EQ(headerIssue("   ", 1), "Header cannot be empty.");
    EXPECT_EQ(headerIssue("arm", 1), "Header names must be unique.");
    EXPECT_EQ(headerIssue(" BLINDED ", 0), "Header names must be unique.");
    EXPECT_EQ(headerIssue("Dose", 1), std::nullopt) << "its own column's name";
    EXPECT_EQ(headerIssue("dose", 9), "Header names must be unique.") << "an index outside compares every column";
    EXPECT_EQ(headerIssue("Weight", 1), std::nullopt);

    // Whatever the check passes, validation passes too, and the reverse.
    StudyArtifactReviewService::updateHeader("Stra\u00dfe", 0, *candidate, context());
    // Column 0 is now "Straße". Each proposal for column 1 must get the same verdict from the
    // header check and from validationIssues once stored, whatever that verdict is.
    for (const QString& proposed : {QStringLiteral("STRASSE"), QStringLiteral("stra\u00dfe"), QStringLiteral("ARM")}) {
        const bool checkPasses = !headerIssue(proposed, 1).has_value();
        StudyArtifactReviewService::updateHeader(proposed, 1, *candidate, context());
        EXPECT_EQ(StudyArtifactReviewService::validationIssues(*candidate).empty(), checkPasses)
            << proposed.toStdString();
        // Puts "Dose" back so that each proposal starts from the same table.
        StudyArtifactReviewService::updateHeader("Dose", 1, *candidate, context());
    }

    // An unreadable payload gives a sentence rather than an exception.
    candidate->setPayloadData(QByteArray("not a table"));
    EXPECT_EQ(headerIssue("Dose", 1), "The table payload is invalid.");
}

TEST_F(StudyTableEditingTest, ASnapshotIsPutBackByteForByte)
{
    const QByteArray snapshot = canonicalGrid({{"Arm", TabularType::string}}, {{text("B")}});
    // Spaces the canonical form would not have: stored as given, not re-encoded.
    const QByteArray spaced =
        R"({"rows": [[{"type": "string", "value": "C"}]], "columns": [{"name": "Arm", "type": "string"}]})";
    for (const QByteArray& restored : {snapshot, spaced}) {
        StudyArtifactReviewService::restorePayload(restored, *candidate, context());
        EXPECT_EQ(candidate->payloadData(), restored);
        EXPECT_FALSE(context().hasChanges());
    }
    // The single row has no cell for the one column, so the restore is refused with
    // invalidPayload.
    EXPECT_EQ(reviewFailure([&] {
                  StudyArtifactReviewService::restorePayload(
                      R"({"columns":[{"name":"Arm","type":"string"}],"rows":[[]]})", *candidate, context());
              }),
              Kind::invalidPayload);
    // The refused restore left the previously restored bytes in place.
    EXPECT_EQ(candidate->payloadData(), spaced);
}

TEST_F(StudyTableEditingTest, OnlyAPendingTableCanBeEdited)
{
    const QByteArray before = *candidate->payloadData();
    // After acceptance, the candidate is no longer pending, so all three kinds of edit report
    // notPending.
    StudyArtifactReviewService::accept(*candidate, context());
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::updateCell("1", 0, 1, *candidate, context()); }),
              Kind::notPending);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::updateHeader("x", 0, *candidate, context()); }),
              Kind::notPending);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::restorePayload(before, *candidate, context()); }),
              Kind::notPending);

    // A figure candidate forced back to pending is refused with invalidPayload, even though it is
    // pending.
    candidate->setKind(StudyArtifactCandidateKind::figure);
    candidate->setState(StudyArtifactCandidateState::pending);
    EXPECT_EQ(reviewFailure([&] { StudyArtifactReviewService::updateCell("1", 0, 1, *candidate, context()); }),
              Kind::invalidPayload);
}

// Traced: the records p0→p1 and p1→p2 leave p0 and p1 to undo to. undo("p2") gives p1 and
// redo("p1") gives p2, after which nothing is left to redo. A new record after an undo clears the
// redo stack, leaving p0 and p1 on the undo stack.
TEST(StudyArtifactEditHistory, UndoAndRedoWalkThePayloadsOfTheEdits)
{
    StudyArtifactEditHistory history;
    EXPECT_EQ(history.undo("p0"), std::nullopt);
    EXPECT_EQ(history, StudyArtifactEditHistory{}) << "nothing to undo changes nothing";

    history.record(QByteArray("p0"), QByteArray("p1"));
    history.record(QByteArray("p1"), QByteArray("p2"));
    EXPECT_EQ(history.undo("p2"), QByteArray("p1")) << "the payload from before the second edit";
    EXPECT_EQ(history.redo("p1"), QByteArray("p2"));
    EXPECT_EQ(history.redo("p2"), std::nullopt);

    EXPECT_EQ(history.undo("p2"), QByteArray("p1"));
    history.record(QByteArray("p1"), QByteArray("p3"));
    EXPECT_TRUE(history.redoStack.empty()) << "a new edit after an undo";
    EXPECT_EQ(history.undoStack, (std::vector<QByteArray>{"p0", "p1"}));

    const StudyArtifactEditHistory before = history;
    // An edit that leaves the payload the same, or one with no payload before or after, adds
    // nothing to either stack.
    history.record(QByteArray("p3"), QByteArray("p3"));
    history.record(std::nullopt, QByteArray("p4"));
    history.record(QByteArray("p3"), std::nullopt);
    EXPECT_EQ(history, before) << "an unchanged payload, or a missing one, records nothing";
}

} // namespace
} // namespace quillbrae
