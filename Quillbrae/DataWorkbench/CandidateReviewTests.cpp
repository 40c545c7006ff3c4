/*
 * Drives a real workbench view on a shown, active page through the widgets: typing into a card's
 * header and cell fields, pressing Return, Tab or shortcuts, and clicking its buttons. Each check
 * then reads the outcome from the stored candidate payload, the CandidateReviewSession's field
 * errors and edit histories, and the card's labels and button states. The fixture creates and
 * saves candidates first and places the view afterwards, so the cards appear from saved data.
 * Store failures are produced with the bench's refuseWrites switch, and their message is read from
 * the view's model.
 */
#include "DataWorkbench/CandidateReviewCard.h"
#include "DataWorkbench/CandidateReviewSession.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/StoreContext.h"
#include "Study/StudyArtifactReviewService.h"

#include "DataWorkbenchTesting.h"
#include "StudyReviewTesting.h"
#include "TabularValueShorthands.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::boolean;
using testing::canonicalGrid;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// One column of each type, so indices 0 to 3 are string, integer, double and boolean; the cases
// below pick a cell's type by these indices.
const std::vector<TabularColumn> kColumns = {
    {"Arm", TabularType::string},
    {"Dose", TabularType::integer},
    {"Ratio", TabularType::double_},
    {"Blinded", TabularType::boolean},
};

// A project's workbench on its page, with table and figure candidates found in its documents.
class CandidateReviewTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    // The page is shown and made the active window before any test runs, because key clicks and
    // focus changes, which are what store a field, only reach widgets of an active window.
    void SetUp() override
    {
        // The stretch stays below whatever placeView inserts at index 0, which keeps the view at
        // the top of the page.
        auto* layout = new QVBoxLayout(&page);
        layout->addStretch(1);
        page.resize(1000, 900);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    // A current, pending candidate of the project, saved.
    std::shared_ptr<StudyArtifactCandidateEntity> addCandidate(const QString& kind, const QString& label,
                                                               std::int64_t page, std::optional<QByteArray> payload,
                                                               double confidence = 0.9)
    {
        // Inserted and saved at once, so that each test starts with a context that has no unsaved
        // changes; several tests assert that hasChanges() is still false after edits.
        auto candidate = std::make_shared<StudyArtifactCandidateEntity>(
            "identity " + label, project, QUuid::createUuid(), "0123456789abcdef0123", page, kind, QUuid::createUuid(),
            1, "x", "1", "caption-grid-v2", label, "Doses by arm", confidence, "caption-pipe-grid-v2",
            std::move(payload));
        context().insert(candidate);
        context().save();
        return candidate;
    }

    std::shared_ptr<StudyArtifactCandidateEntity> addTable(const QString& label = "Table 1", std::int64_t page = 2)
    {
        // Row 0 is A, 10, 0.5, true and row 1 is B, 20, 1.5, false. Tests rely on cell (0, 1)
        // being 10 and cell (1, 1) being 20 when they check undo.
        return addCandidate(StudyArtifactCandidateKind::table, label, page,
                            canonicalGrid(kColumns,
                                          {{text("A"), integer(10), real(0.5), boolean(true)},
                                           {text("B"), integer(20), real(1.5), boolean(false)}}));
    }

    // The workbench on the page, expanded so that its cards appear.
    void placeView()
    {
        // Made after the candidates are saved, so its cards list them from the start.
        view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier(), services());
        static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, view);
        // Cards only appear in an expanded group; processEvents lets the pending show and layout
        // work run before a test looks the cards up.
        view->group().setExpanded(true);
        QCoreApplication::processEvents();
    }

    // The session belongs to the view's model, so deleting the view ends it together with its
    // originals and histories.
    CandidateReviewSession& session() { return view->model().candidateReview(); }

    CandidateReviewCard& card(int index = 0)
    {
        // Cards come in page order, so index 0 is the candidate on the lowest page. EXPECT_GT
        // reports a missing card before at() is reached.
        const auto cards = view->candidateCards();
        EXPECT_GT(cards.size(), index);
        return *cards.at(index);
    }

    // Types into the field as the user does, key by key, and stores it with Return.
    static void type(QLineEdit* field, const QString& typed, bool pressReturn = true)
    {
        // Select-all makes the typed text replace the field's text. An empty text is typed as a
        // single Backspace, which deletes the selection. Without Return the text stays in the
        // field's buffer, unstored.
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, typed);
        if (pressReturn)
            QTest::keyClick(field, Qt::Key_Return);
    }

    // Decodes the stored payload afresh on each call, so it shows what was stored, not what the
    // field shows.
    TabularValue storedCell(const StudyArtifactCandidateEntity& candidate, std::size_t row, std::size_t column)
    {
        return StudyArtifactReviewService::decodePayload(candidate).value(row, column);
    }

    QWidget page;
    // A QPointer, so it becomes null when the view is deleted, as happens in the last test.
    QPointer<ResearchDataWorkbenchView> view;
};

TEST_F(CandidateReviewTest, ACellTextIsStoredAsItsColumnTypeOrKeptBesideItsError)
{
    const auto candidate = addTable();
    placeView();
    CandidateReviewCard& shown = card();
    ASSERT_TRUE(shown.editor().isVisible());

    // The cases run in order on the same cell row. A refused case is checked against what the
    // previous case left stored, not against the table's first value.
    const struct {
        int column;
        const char* typed;
        std::optional<TabularValue> stored; // none: refused, the cell keeps its value
        const char* shownAfter;
    } cases[] = {
        {1, "12", integer(12), "12"},
        {1, "+7", integer(7), "7"},
        {1, "-5", integer(-5), "-5"},
        {1, "1.5", std::nullopt, "1.5"},
        {1, "12a", std::nullopt, "12a"},
        {1, "nan", std::nullopt, "nan"},
        {1, "", null, ""},
        {2, "3", real(3), "3.0"},
        {2, "1.5", real(1.5), "1.5"},
        {2, "nan", std::nullopt, "nan"},
        {2, "inf", std::nullopt, "inf"},
        {3, "Yes", boolean(true), "true"},
        {3, "TRUE", boolean(true), "true"},
        {3, "0", boolean(false), "false"},
        {3, "no", boolean(false), "false"},
        {3, "maybe", std::nullopt, "maybe"},
        {0, "  spaced  ", text("  spaced  "), "  spaced  "},
        {0, "   ", null, ""},
    };
    // Worked through: the column 1 case "" stores null and clears that cell's error. Column 2 ends
    // on the refused "inf", and column 3 ends on the refused "maybe". So exactly two errors remain
    // after the loop.
    for (const auto& c : cases) {
        // Read per case, so a refused "1.5" in column 1 is compared with the -5 stored by the case
        // before it.
        const TabularValue before = storedCell(*candidate, 0, std::size_t(c.column));
        QLineEdit* field = shown.cellField(0, c.column);
        ASSERT_NE(field, nullptr);
        type(field, c.typed);
        const QString key = CandidateReviewSession::fieldErrorKey(*candidate, 0, c.column);
        if (c.stored) {
            EXPECT_EQ(storedCell(*candidate, 0, std::size_t(c.column)), *c.stored) << c.typed;
            EXPECT_FALSE(session().fieldErrors().contains(key)) << c.typed;
        } else {
            EXPECT_EQ(storedCell(*candidate, 0, std::size_t(c.column)), before) << c.typed;
            EXPECT_TRUE(session().fieldErrors().contains(key)) << c.typed;
            // Any field error disables accepting, whatever the table's own validation says.
            EXPECT_FALSE(shown.acceptButton().isEnabled()) << c.typed;
        }
        // A stored value is shown in its stored form (3 becomes "3.0", "Yes" becomes "true"). A
        // refused text stays in the field beside its error.
        EXPECT_EQ(field->text(), c.shownAfter) << c.typed;
        // Both branches leave the context without unsaved changes: a stored edit is saved, and a
        // refused one inserts nothing.
        EXPECT_FALSE(context().hasChanges()) << c.typed;
    }
    // The cells whose last text was refused list their errors, by key.
    EXPECT_EQ(shown.fieldErrorTexts(),
              QStringList({"Enter a finite number; “nan” and “inf” are not values of a table.",
                           "Enter true, false, yes, no, 1 or 0, or leave the cell empty."}));

    // Typing the same refused text again keeps the error, with the finite-number wording for a
    // double column.
    type(shown.cellField(0, 2), "nan");
    EXPECT_EQ(session().fieldErrors().at(CandidateReviewSession::fieldErrorKey(*candidate, 0, 2)),
              "Enter a finite number; “nan” and “inf” are not values of a table.");
    // Column 1 had no error after the "" case; a fraction in an integer column now gets the
    // whole-number wording.
    type(shown.cellField(0, 1), "1.5");
    EXPECT_EQ(session().fieldErrors().at(CandidateReviewSession::fieldErrorKey(*candidate, 0, 1)),
              "Enter a whole number, such as 12 or -5, or leave the cell empty.");
}

TEST_F(CandidateReviewTest, AFieldStoresOnReturnOrWhenItLosesFocusNotAtEachKey)
{
    const auto candidate = addTable();
    placeView();
    CandidateReviewCard& shown = card();
    const QByteArray before = *candidate->payloadData();

    // "-5" and "A b" pass through texts that would not read or would be trimmed on their own.
    QLineEdit* dose = shown.cellField(0, 1);
    // "-" alone would not read as an integer, but it is neither stored nor turned into an error
    // until Return.
    type(dose, "-", false);
    EXPECT_EQ(candidate->payloadData(), before) << "nothing is stored while typing";
    EXPECT_TRUE(session().fieldErrors().empty());
    // Appends to the buffered "-" without selecting, so the field holds "-5" when Return stores
    // it.
    QTest::keyClicks(dose, "5");
    EXPECT_EQ(candidate->payloadData(), before);
    QTest::keyClick(dose, Qt::Key_Return);
    EXPECT_EQ(storedCell(*candidate, 0, 1), integer(-5));

    QLineEdit* header = shown.headerField(0);
    // Not stored until the field loses focus; the column is still named "Arm".
    type(header, "Study arm", false);
    EXPECT_EQ(StudyArtifactReviewService::decodePayload(*candidate).columns()[0].name, "Arm");
    // Tab leaves the field: it stores its text.
    QTest::keyClick(header, Qt::Key_Tab);
    EXPECT_EQ(StudyArtifactReviewService::decodePayload(*candidate).columns()[0].name, "Study arm");
    // Two undo steps: one for the stored -5 and one for the header rename.
    EXPECT_EQ(session().editHistories().at(candidate->id()).undoStack.size(), 2u);

    // Leaving a field without typing in it stores nothing and adds no undo step.
    shown.cellField(1, 0)->setFocus();
    shown.cellField(1, 1)->setFocus();
    EXPECT_EQ(session().editHistories().at(candidate->id()).undoStack.size(), 2u);
}

TEST_F(CandidateReviewTest, AStoredEditThatChangesNoBytesAddsNoUndoStep)
{
    const auto candidate = addTable();
    placeView();
    // "10" is already the stored value, so the stored bytes do not change and recordEdit adds no
    // step.
    type(card().cellField(0, 1), "10");
    EXPECT_TRUE(session().editHistories().at(candidate->id()).undoStack.empty());
    EXPECT_FALSE(card().undoButton().isEnabled());
}

TEST_F(CandidateReviewTest, HeadersAreCheckedBeforeTheyAreStored)
{
    const auto candidate = addTable();
    placeView();
    CandidateReviewCard& shown = card();
    const QByteArray before = *candidate->payloadData();
    // Upper-case id without braces, then "-header-" and the column index.
    const QString key = CandidateReviewSession::fieldErrorKey(*candidate, std::nullopt, 1);
    EXPECT_EQ(key, candidate->id().toString(QUuid::WithoutBraces).toUpper() + "-header-1");

    // Refused as a duplicate of "Arm": the uniqueness check ignores case.
    type(shown.headerField(1), "ARM");
    EXPECT_EQ(session().fieldErrors().at(key), "Header names must be unique.");
    EXPECT_EQ(candidate->payloadData(), before);
    EXPECT_EQ(shown.headerField(1)->text(), "ARM") << "the refused text stays in the field";
    EXPECT_FALSE(shown.acceptButton().isEnabled());

    type(shown.headerField(1), "");
    EXPECT_EQ(session().fieldErrors().at(key), "Header cannot be empty.");
    // The empty-header error replaced the duplicate one for the same key, so only one text is
    // listed.
    EXPECT_EQ(shown.fieldErrorTexts(), QStringList({"Header cannot be empty."}));

    // The surrounding spaces are trimmed before storing. The field then shows the stored "Daily
    // dose", and its error is gone.
    type(shown.headerField(1), "  Daily dose ");
    EXPECT_FALSE(session().fieldErrors().contains(key));
    EXPECT_EQ(StudyArtifactReviewService::decodePayload(*candidate).columns()[1].name, "Daily dose");
    EXPECT_EQ(shown.headerField(1)->text(), "Daily dose");
    EXPECT_TRUE(shown.fieldErrorTexts().isEmpty());
    EXPECT_TRUE(shown.acceptButton().isEnabled());
}

TEST_F(CandidateReviewTest, DiscoveredHeadersEqualButForCaseBlockAcceptanceUntilRenamed)
{
    // "Dose" and "dose" arrive in the discovered payload itself, so this is a validation issue of
    // the table, not a field error.
    const auto candidate = addCandidate(
        StudyArtifactCandidateKind::table, "Table 1", 1,
        canonicalGrid({{"Dose", TabularType::integer}, {"dose", TabularType::integer}}, {{integer(1), integer(2)}}));
    placeView();
    CandidateReviewCard& shown = card();
    EXPECT_EQ(shown.issueTexts(), QStringList({"Header names must be unique."}));
    EXPECT_FALSE(shown.acceptButton().isEnabled());
    // Renaming one of the pair removes the issue and re-enables accepting.
    type(shown.headerField(1), "Dose (mg)");
    EXPECT_TRUE(shown.issueTexts().isEmpty());
    EXPECT_TRUE(shown.acceptButton().isEnabled());
}

TEST_F(CandidateReviewTest, UndoRedoAndResetWalkTheEditsOfOneCandidate)
{
    const auto candidate = addTable();
    // On page 3, so its card is card(1).
    const auto other = addTable("Table 2", 3);
    placeView();
    CandidateReviewCard& shown = card(0);
    const QByteArray original = *candidate->payloadData();
    EXPECT_FALSE(shown.undoButton().isEnabled());
    EXPECT_FALSE(shown.redoButton().isEnabled());
    // Enabled from the start because the card's first appearance kept the payload as the original.
    EXPECT_TRUE(shown.resetButton().isEnabled()) << "as soon as the card has appeared with a payload";

    type(shown.cellField(0, 1), "11");
    const QByteArray afterFirst = *candidate->payloadData();
    type(shown.cellField(1, 1), "21");
    const QByteArray afterSecond = *candidate->payloadData();
    // A refused text adds no undo step; it only leaves an error that undo and redo must keep.
    type(shown.cellField(0, 3), "maybe");
    // "x" does not read as an integer, so the other candidate gets a field error; reset must leave
    // it alone.
    type(card(1).cellField(0, 1), "x");
    EXPECT_TRUE(shown.undoButton().isEnabled());

    shown.undoButton().click();
    EXPECT_EQ(candidate->payloadData(), afterFirst);
    // Undo restores afterFirst, so cell (1, 1) shows its first value, 20, again.
    EXPECT_EQ(shown.cellField(1, 1)->text(), "20");
    EXPECT_TRUE(shown.redoButton().isEnabled());
    shown.undoButton().click();
    EXPECT_EQ(candidate->payloadData(), original);
    EXPECT_FALSE(shown.undoButton().isEnabled());
    shown.redoButton().click();
    EXPECT_EQ(candidate->payloadData(), afterFirst);
    shown.redoButton().click();
    EXPECT_EQ(candidate->payloadData(), afterSecond);
    EXPECT_EQ(shown.fieldErrorTexts().size(), 1) << "undo and redo leave the field errors";

    shown.undoButton().click();
    // An edit after an undo empties the redo list. The undo stack is then the original, followed
    // by afterFirst, the payload this new edit started from.
    type(shown.cellField(0, 0), "C");
    EXPECT_FALSE(shown.redoButton().isEnabled()) << "an edit after an undo empties the redo list";
    EXPECT_EQ(session().editHistories().at(candidate->id()).undoStack, (std::vector<QByteArray>{original, afterFirst}));

    // Reset stores the original again, empties the history and drops this candidate's error and
    // buffered "maybe". Its boolean cell then shows the stored "true".
    shown.resetButton().click();
    EXPECT_EQ(candidate->payloadData(), original);
    EXPECT_EQ(session().editHistories().at(candidate->id()), StudyArtifactEditHistory{});
    EXPECT_FALSE(shown.undoButton().isEnabled());
    EXPECT_TRUE(shown.fieldErrorTexts().isEmpty());
    EXPECT_EQ(shown.cellField(0, 3)->text(), "true") << "the refused text goes with its error";
    EXPECT_EQ(session().fieldErrors(*other).size(), 1u) << "another candidate's errors stay";
    // The restore was saved, so nothing is left pending in the context.
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(CandidateReviewTest, AFailedRestoreKeepsTheHistoryAndTellsTheUser)
{
    const auto candidate = addTable();
    placeView();
    CandidateReviewCard& shown = card();
    type(shown.cellField(0, 1), "11");
    const auto history = session().editHistories().at(candidate->id());

    // Every save now fails, so the undo's restore cannot be stored.
    app.refuseWrites(true);
    shown.undoButton().click();
    // The history equals the copy taken before the click, and the failure reaches the model's
    // message through failed().
    EXPECT_EQ(session().editHistories().at(candidate->id()), history);
    ASSERT_TRUE(view->model().message().has_value());
    EXPECT_EQ(*view->model().message(), "Quillbrae couldn't save its data store.");
    app.refuseWrites(false);
    view->model().dismissMessage();
    // With writes allowed and the message dismissed, the same undo brings cell (0, 1) back to 10.
    shown.undoButton().click();
    EXPECT_EQ(storedCell(*candidate, 0, 1), integer(10));
}

TEST_F(CandidateReviewTest, AnAcceptWhoseSaveFailsIsRolledBackAndTheCandidateStaysPending)
{
    const auto candidate = addTable();
    placeView();
    CandidateReviewCard& shown = card();
    type(shown.cellField(0, 1), "12");
    ASSERT_TRUE(shown.acceptButton().isEnabled());

    app.refuseWrites(true);
    // The accept's save fails, so the store is rolled back. The candidate stays pending with no
    // review time, no dataset or dataset version is created, and the card still offers editing and
    // the decision.
    shown.acceptButton().click();
    ASSERT_TRUE(view->model().message().has_value());
    EXPECT_EQ(*view->model().message(), "Quillbrae couldn't save its data store.");
    EXPECT_EQ(candidate->state(), StudyArtifactCandidateState::pending);
    EXPECT_EQ(candidate->reviewedAt(), std::nullopt);
    EXPECT_EQ(candidate->acceptedDatasetVersionID(), std::nullopt);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(context().fetchAll<DatasetVersionEntity>().empty());
    EXPECT_TRUE(context().fetchAll<DatasetEntity>().empty());
    EXPECT_TRUE(shown.decisionRow().isVisible());
    EXPECT_TRUE(shown.editor().isVisible());
    EXPECT_EQ(shown.stateLabel().text(), "Pending");

    app.refuseWrites(false);
    view->model().dismissMessage();
    // The retry succeeds, and exactly one extracted-table version is created. Its source name is
    // made from the label and page, "Table 1, page 2".
    shown.acceptButton().click();
    EXPECT_EQ(candidate->state(), StudyArtifactCandidateState::accepted);
    const auto versions = storedVersions();
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0]->format(), DatasetVersionFormat::extractedTable);
    EXPECT_EQ(versions[0]->sourceName(), "Table 1, page 2");
    EXPECT_EQ(candidate->acceptedDatasetVersionID(), versions[0]->id());
    EXPECT_EQ(shown.stateLabel().text(), "Accepted");
    EXPECT_FALSE(shown.editor().isVisible());
    EXPECT_FALSE(shown.decisionRow().isVisible());
    // The accepted table is listed with the project's accepted datasets.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->acceptedSection().isVisible(); }, 5000));
    EXPECT_EQ(view->candidateCards().size(), 1) << "an accepted candidate stays listed";
}

TEST_F(CandidateReviewTest, RejectEndsTheReviewWithoutConfirmation)
{
    const auto candidate = addTable();
    placeView();
    // One click decides: no confirmation dialog comes between it and the stored rejection, and no
    // dataset version is made.
    card().rejectButton().click();
    EXPECT_EQ(candidate->state(), StudyArtifactCandidateState::rejected);
    EXPECT_EQ(card().stateLabel().text(), "Rejected");
    EXPECT_FALSE(card().editor().isVisible());
    EXPECT_FALSE(card().decisionRow().isVisible());
    EXPECT_EQ(storedVersions().size(), 0u);
}

TEST_F(CandidateReviewTest, AFigureIsOnlyCataloguedAndAnUnreadableTableCanOnlyBeRejected)
{
    // A figure has no payload, so no original is kept and reset stays disabled, but it can still
    // be accepted.
    addCandidate(StudyArtifactCandidateKind::figure, "Figure 1", 1, std::nullopt);
    // Bytes that do not decode as a table: no editor is shown and accepting is disabled, but
    // rejecting stays possible.
    addCandidate(StudyArtifactCandidateKind::table, "Table 9", 4, QByteArray("not a table"));
    placeView();
    CandidateReviewCard& figure = card(0);
    EXPECT_TRUE(figure.figureNote().isVisible());
    EXPECT_EQ(figure.figureNote().text(), "Figure catalog entry only. Quillbrae does not infer cells from images.");
    EXPECT_FALSE(figure.editor().isVisible());
    EXPECT_TRUE(figure.acceptButton().isEnabled());
    EXPECT_FALSE(figure.resetButton().isEnabled());

    CandidateReviewCard& unreadable = card(1);
    EXPECT_FALSE(unreadable.editor().isVisible());
    EXPECT_FALSE(unreadable.figureNote().isVisible());
    EXPECT_FALSE(unreadable.acceptButton().isEnabled());
    EXPECT_TRUE(unreadable.rejectButton().isEnabled());

    figure.acceptButton().click();
    EXPECT_EQ(figure.candidate()->state(), StudyArtifactCandidateState::accepted);
    EXPECT_TRUE(figure.figureNote().isVisible()) << "in every state";
    EXPECT_FALSE(figure.decisionRow().isVisible());
    // Accepting a figure stores no dataset version.
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(CandidateReviewTest, TheCardTellsWhereTheCandidateCameFrom)
{
    // A document of the project is named by its title; the candidate of a document the project no
    // longer holds by its page alone. Neither shows the fingerprint or the discovery's method code.
    auto document = testing::acceptedDocument(context(), "Dose Trial");
    addAcceptedDocuments({document}, *project, context());
    // Linked to a document the project holds, so its source line names the document's title, not
    // only the page.
    addCandidate(StudyArtifactCandidateKind::table, "Table 3", 7,
                 canonicalGrid({{"Dose", TabularType::integer}}, {{integer(1)}}), 0.957)
        ->setDocumentID(document->id());
    // No document is linked, so its card names the source by its page alone.
    addCandidate(StudyArtifactCandidateKind::figure, "Figure 2", 8, std::nullopt, 0.95);
    context().save();
    placeView();
    CandidateReviewCard& shown = card();
    EXPECT_EQ(shown.accessibleName(), "Review Table 3 from page 7");
    EXPECT_EQ(shown.titleLabel().text(), "Table 3");
    EXPECT_EQ(shown.captionLabel().text(), "Doses by arm");
    EXPECT_EQ(shown.stateLabel().text(), "Pending");
    EXPECT_EQ(shown.sourceLine().text(),
              "Page 7 of \u201CDose Trial\u201D · confidence 96% · read from the grid below its caption");
    EXPECT_EQ(card(1).sourceLine().text(), "Source page 8 · confidence 95% · found by its caption");
    EXPECT_EQ(shown.sourceLine().accessibleName(), "Source page 7, confidence 95 percent");
    EXPECT_EQ(shown.summaryLabel().text(), "Review before accepting: 1 row, 1 columns · source page 7");
    EXPECT_EQ(shown.headerField(0)->placeholderText(), "Column 1 header");
    EXPECT_EQ(shown.headerField(0)->accessibleName(), "Header for column 1");
    EXPECT_EQ(shown.cellField(0, 0)->placeholderText(), "Row 1, Dose");
    EXPECT_EQ(shown.cellField(0, 0)->accessibleName(), "Row 1, column Dose");
    EXPECT_GE(shown.gridArea().minimumHeight(), 240);
    EXPECT_LE(shown.gridArea().maximumHeight(), 420);
}

TEST_F(CandidateReviewTest, CardsListTheProjectsCurrentCandidatesByPage)
{
    addTable("Table 5", 5);
    addTable("Table 1", 1);
    const auto stale = addTable("Table 3", 3);
    // Not current, so it is left out of the cards.
    stale->setIsCurrent(false);
    const auto elsewhere = std::make_shared<ResearchProject>("Other");
    const auto foreign = addTable("Table 2", 2);
    // Moved to another project, so it is left out as well; the rest are listed by page, Table 1
    // before Table 5.
    foreign->setProject(elsewhere);
    context().save();
    placeView();
    QStringList titles;
    for (CandidateReviewCard* shown : view->candidateCards())
        titles.append(shown->titleLabel().text());
    EXPECT_EQ(titles, QStringList({"Table 1", "Table 5"}));
}

TEST_F(CandidateReviewTest, FieldErrorsAreListedByKeyCellsBeforeHeadersAndRowTenBeforeRowTwo)
{
    std::vector<TabularRow> rows;
    // Eleven rows, so that a row 10 exists to sort against row 2.
    for (int row = 0; row < 11; ++row)
        rows.push_back({integer(row), integer(row)});
    const auto candidate =
        addCandidate(StudyArtifactCandidateKind::table, "Table 1", 1,
                     canonicalGrid({{"A", TabularType::integer}, {"B", TabularType::integer}}, rows));
    placeView();
    CandidateReviewCard& shown = card();
    // "b" duplicates "B" when case is ignored, so the header is refused.
    type(shown.headerField(0), "b");
    type(shown.cellField(2, 1), "two");
    type(shown.cellField(10, 0), "ten");
    std::vector<QString> keys;
    for (const auto& [key, message] : session().fieldErrors(*candidate))
        keys.push_back(key.mid(37));
    EXPECT_EQ(keys, (std::vector<QString>{"10-0", "2-1", "header-0"}));
    // Errors are listed in key order, so the header's error comes last.
    EXPECT_EQ(shown.fieldErrorTexts().last(), "Header names must be unique.");
}

TEST_F(CandidateReviewTest, TheShortcutsActOnlyOnTheFocusedCard)
{
    const auto first = addTable("Table 1", 1);
    const auto second = addTable("Table 2", 2);
    placeView();
    CandidateReviewCard& one = card(0);
    CandidateReviewCard& two = card(1);
    type(one.cellField(0, 1), "11");
    type(two.cellField(0, 1), "21");
    // Focus follows the card last typed in. Only the focused card's undo button carries Ctrl+Z;
    // the other card's button has no shortcut.
    EXPECT_EQ(session().focusedCandidateID(), second->id());
    EXPECT_TRUE(one.undoButton().shortcut().isEmpty());
    EXPECT_EQ(two.undoButton().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));

    // In a field with nothing of its own to undo, Ctrl+Z undoes the card's last stored edit. A
    // button's shortcut clicks it as the keyboard does: pressed at once, clicked when the short
    // press ends, so a button the keys did not press is never clicked.
    QSignalSpy pressed(&two.undoButton(), &QAbstractButton::pressed);
    QTest::keyClick(two.cellField(0, 1), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pressed.count(), 1);
    // Waited for, because the shortcut's click comes when the short press ends, not during
    // keyClick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCell(*second, 0, 1) == integer(10); }, 2000));
    // The shortcut acted on the focused card only; the first card keeps its 11.
    EXPECT_EQ(storedCell(*first, 0, 1), integer(11));
    QTest::keyClick(two.cellField(0, 1), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCell(*second, 0, 1) == integer(21); }, 2000));

    // Typing is undone by the field first, without pressing the card's button.
    type(two.cellField(0, 1), "2", false);
    QTest::keyClick(two.cellField(0, 1), Qt::Key_Z, Qt::ControlModifier);
    // The field's own undo brought back "21", and the card's button was not pressed a second time.
    EXPECT_EQ(two.cellField(0, 1)->text(), "21");
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(storedCell(*second, 0, 1), integer(21));
    EXPECT_TRUE(two.undoButton().isEnabled()) << "the card's edit was not undone";

    // A click on the card's text gives it the focus, and the shortcuts follow.
    QTest::mouseClick(&one.sourceLine(), Qt::LeftButton);
    EXPECT_EQ(session().focusedCandidateID(), first->id());
    EXPECT_TRUE(two.undoButton().shortcut().isEmpty());
    // Sent to whichever widget holds focus after the click, so the shortcut works without a field
    // of the card being focused.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCell(*first, 0, 1) == integer(10); }, 2000));
    EXPECT_EQ(storedCell(*second, 0, 1), integer(21));

    // Ctrl+Return stores what the focused field holds, then accepts its card.
    type(one.cellField(0, 1), "13", false);
    QTest::keyClick(one.cellField(0, 1), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->state() == StudyArtifactCandidateState::accepted; }, 2000));
    EXPECT_EQ(storedCell(*first, 0, 1), integer(13));
    EXPECT_EQ(second->state(), StudyArtifactCandidateState::pending);
}

TEST_F(CandidateReviewTest, AWorkbenchMadeAgainTakesTheOriginalAfreshWithAnEmptyHistory)
{
    const auto candidate = addTable();
    placeView();
    type(card().cellField(0, 1), "11");
    const QByteArray edited = *candidate->payloadData();
    // Deleting the view ends its session, and with it the kept original and the history.
    delete view;
    // The new view's card appears with the edited payload, so that payload becomes the original
    // and the history starts empty.
    placeView();
    EXPECT_FALSE(card().undoButton().isEnabled());
    type(card().cellField(0, 1), "12");
    // Reset returns to the edited table with 11, not to the table the candidate was created with.
    card().resetButton().click();
    EXPECT_EQ(candidate->payloadData(), edited);
}

} // namespace
} // namespace quillbrae
