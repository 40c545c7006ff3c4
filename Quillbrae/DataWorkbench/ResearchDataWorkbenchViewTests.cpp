/*
 * Drives the data workbench view by keyboard and mouse on a shown, active page window and checks
 * what it shows: the collapsible "Study data" group, the import buttons and progress row, the
 * preview review, the message alert, and what happens to runs when the view is hidden or deleted
 * mid-run. The fixture writes a wide CSV, puts the view at the top of the page and activates the
 * window. Most tests expand the group first, since its controls are hidden while it is collapsed.
 * Import runs are held at a phase through `gate` and finished with drainRuns before the stored
 * versions or runs are checked.
 */
#include "DataWorkbench/ResearchDataWorkbenchView.h"

#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/TabularImportProgressRow.h"
#include "DataWorkbench/TabularImportReviewGroup.h"
#include "DataWorkbench/TabularPreviewTableModel.h"
#include "DataWorkbench/TabularPreviewTableView.h"
#include "ResearchEntities/DatasetEntity.h"
#include "Store/StoreContext.h"

#include "DataWorkbenchTesting.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace quillbrae {
namespace {

using testing::drainRuns;
using testing::PhaseGate;
using testing::writeFile;

// The view's place on the page: where it sits among its page's controls, in the page's window.
class ResearchDataWorkbenchViewTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    // The window must be active before any test runs, because the hasFocus and focusWidget checks
    // below only hold for widgets in the active window.
    void SetUp() override
    {
        // One row of 13 columns, one column more than a preview shows.
        std::string names = "c1";
        // Builds "c1,c2,…,c13" over "1,2,…,13": the loop adds columns 2 through 13, twelve of
        // them, so the file has 13 columns and a single data row.
        std::string values = "1";
        for (int column = 2; column <= 13; ++column) {
            names += ",c" + std::to_string(column);
            values += "," + std::to_string(column);
        }
        writeFile(files / "wide.csv", names + "\n" + values + "\n");

        // The stretch keeps the view at the top of the page; placeView inserts each new view at
        // index 0, above it.
        auto* layout = new QVBoxLayout(&page);
        layout->addStretch(1);
        placeView(services());
        page.resize(900, 700);
        page.show();
        page.activateWindow();
        // A fatal assertion in SetUp stops the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    // Puts a new view on the page, above the page's other content.
    void placeView(ResearchDataWorkbenchModel::Services services)
    {
        // Once inserted in the page's layout, the view is a child of the page, so deleting the
        // page deletes it; tests may also delete it themselves.
        view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier(),
                                             std::move(services));
        static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, view);
    }

    // Goes through the current view, so it can only be called while `view` is non-null.
    ResearchDataWorkbenchModel& model() { return view->model(); }

    // Expands by keyboard, as a user would: focus on the title button, then Space. The assertion
    // aborts only this helper, not the calling test.
    void expand()
    {
        view->group().titleButton()->setFocus();
        QTest::keyClick(view->group().titleButton(), Qt::Key_Space);
        ASSERT_TRUE(view->group().isExpanded());
    }

    // Waits up to 5 seconds for the model to leave importing, so the caller sees whatever the run
    // ended in: a review or an alert.
    void importToTheEnd(std::string_view name)
    {
        choose(name);
        QTest::mouseClick(&view->importButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isImporting(); }, 5000));
    }

    // The page of the project, in its window.
    QWidget page;
    // A QPointer, so it turns null when the view is deleted; the profile test relies on that to
    // know when to place a new view.
    QPointer<ResearchDataWorkbenchView> view;
};

// At rest the group is collapsed, so even the import button is hidden until expanding.
TEST_F(ResearchDataWorkbenchViewTest, TheGroupStartsCollapsedAndShowsOnlyItsHeadingAndActionsAtRest)
{
    QToolButton* title = view->group().titleButton();
    EXPECT_EQ(title->text(), "Study data");
    EXPECT_EQ(title->accessibleName(), "Study data");
    EXPECT_FALSE(view->group().isExpanded());
    EXPECT_FALSE(view->importButton().isVisible());

    expand();
    // Takes the first QLabel child found as the section heading; it must lie above the row that
    // holds the import button.
    const auto* heading = view->findChild<QLabel*>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "Study text and evidence");
    EXPECT_TRUE(heading->isVisible());
    EXPECT_LT(heading->y(), view->importButton().parentWidget()->y());

    struct Expected {
        QPushButton* button;
        const char* name;
        const char* help;
        bool visible;
        bool enabled;
    };
    // The cancel button is hidden but enabled at rest; it only appears while an import runs.
    const Expected buttons[] = {
        {&view->importButton(), "Import CSV or JSON", "Choose a standalone table to preview before accepting", true,
         true},
        {&view->cancelImportButton(), "Cancel Import", "Stops the current import without saving a dataset", false,
         true},
        // A project without accepted documents has no study text to wait for.
        {&view->discoverButton(), "Discover tables and figures", "Scans stored page text and preserves page provenance",
         true, true},
    };
    for (const auto& expected : buttons) {
        EXPECT_EQ(expected.button->text(), expected.name);
        EXPECT_EQ(expected.button->accessibleName(), expected.name);
        EXPECT_EQ(expected.button->accessibleDescription(), expected.help);
        EXPECT_FALSE(expected.button->toolTip().isEmpty()) << expected.name;
        EXPECT_EQ(expected.button->isVisible(), expected.visible) << expected.name;
        EXPECT_EQ(expected.button->isEnabled(), expected.enabled) << expected.name;
    }
    EXPECT_FALSE(view->progressRow().isVisible());
    EXPECT_FALSE(view->reviewGroup().isVisible());
    EXPECT_EQ(view->alert(), nullptr);

    // A second Space on the title collapses the group again and hides its content.
    QTest::keyClick(title, Qt::Key_Space);
    EXPECT_FALSE(view->group().isExpanded());
    EXPECT_FALSE(heading->isVisible());
}

TEST_F(ResearchDataWorkbenchViewTest, AnImportShowsItsPhaseAndCancelRemovesTheRowAtOnce)
{
    expand();
    // The gate holds the run at the parsing phase; with AfterStop::stops the run stops once
    // cancelled.
    gate = std::make_shared<PhaseGate>(TabularImportPhase::parsing, PhaseGate::AfterStop::stops);
    choose("trial.csv");
    view->importButton().setFocus();
    QTest::keyClick(&view->importButton(), Qt::Key_Space);

    // The run starts in its first phase; the stop button takes the start button's place and focus.
    EXPECT_FALSE(view->importButton().isVisible());
    EXPECT_TRUE(view->cancelImportButton().isVisible());
    EXPECT_TRUE(view->cancelImportButton().hasFocus());
    EXPECT_TRUE(view->progressRow().isVisible());
    // Before the gate is reached the row already shows the first phase's title.
    EXPECT_EQ(view->progressRow().title().text(), "Authorizing file access");
    EXPECT_GT(view->progressRow().y(), view->importButton().parentWidget()->y());

    gate->waitForArrival();
    const QProgressBar& bar = view->progressRow().bar();
    // While the gate holds the run, the bar settles at 25 with "Reading file", and its accessible
    // description repeats both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() == 25; }, 5000));
    EXPECT_EQ(view->progressRow().title().text(), "Reading file");
    EXPECT_EQ(bar.accessibleName(), "Import progress");
    EXPECT_EQ(bar.accessibleDescription(), "25 percent, Reading file");

    // Cancelling hides the row and swaps the buttons back at once, before the held run is
    // released; releasing and draining afterwards must leave no review and no alert.
    QTest::keyClick(&view->cancelImportButton(), Qt::Key_Space);
    EXPECT_FALSE(view->progressRow().isVisible());
    EXPECT_FALSE(view->cancelImportButton().isVisible());
    EXPECT_TRUE(view->importButton().isVisible());
    EXPECT_TRUE(view->importButton().hasFocus());

    gate->release();
    drainRuns();
    EXPECT_FALSE(view->progressRow().isVisible());
    EXPECT_FALSE(view->reviewGroup().isVisible());
    EXPECT_EQ(view->alert(), nullptr);
}

// trial.csv yields 2 rows and 2 columns, small enough that no truncation notice shows.
TEST_F(ResearchDataWorkbenchViewTest, TheReviewShowsThePreviewAndReturnAcceptsIt)
{
    expand();
    importToTheEnd("trial.csv");
    const TabularImportReviewGroup& review = view->reviewGroup();
    ASSERT_TRUE(review.isVisible());
    EXPECT_EQ(review.objectName(), "tabular-import-preview");
    EXPECT_EQ(review.title(), "Review import");
    EXPECT_EQ(review.headline().text(), "trial.csv: 2 rows, 2 columns");
    EXPECT_FALSE(review.truncation().isVisible());
    EXPECT_EQ(review.table().previewModel().rowCount(), 2);
    EXPECT_GT(review.y(), view->importButton().parentWidget()->y());
    EXPECT_TRUE(storedVersions().empty()) << "nothing is stored before the user accepts";

    // The keyboard walks from the start button and the discovery button through the table to the
    // two choices.
    view->importButton().setFocus();
    // The hidden cancel button is skipped, so Tab runs import, discover, table, accept, discard.
    QTest::keyClick(&view->importButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &view->discoverButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &review.table());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &review.acceptButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &review.discardButton());

    // The cast is needed because `review` is a const reference; Return pressed in the table
    // accepts the preview.
    const_cast<TabularPreviewTableView&>(review.table()).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !review.isVisible(); }, 5000));
    // Exactly one version is stored, and only after acceptance.
    ASSERT_EQ(storedVersions().size(), 1u);
    EXPECT_EQ(storedVersions()[0]->sourceName(), QString("trial.csv"));
}

// wide.csv has 13 columns and the preview shows 12, so the truncation line appears; its accessible
// name adds "Preview truncated." before the same text.
TEST_F(ResearchDataWorkbenchViewTest, ACutPreviewSaysSoAndAFocusedCancelClosesItWithoutSaving)
{
    expand();
    importToTheEnd("wide.csv");
    const TabularImportReviewGroup& review = view->reviewGroup();
    EXPECT_EQ(review.headline().text(), "wide.csv: 1 rows, 13 columns");
    ASSERT_TRUE(review.truncation().isVisible());
    EXPECT_EQ(review.truncation().text(), "Showing 1 of 1 rows and 12 of 13 columns.");
    EXPECT_EQ(review.truncation().accessibleName(), "Preview truncated. Showing 1 of 1 rows and 12 of 13 columns.");

    review.discardButton().setFocus();
    // Return on the focused discard button closes the review at once; draining afterwards confirms
    // nothing was stored.
    QTest::keyClick(&review.discardButton(), Qt::Key_Return);
    EXPECT_FALSE(review.isVisible());
    drainRuns();
    EXPECT_TRUE(storedVersions().empty());
}

TEST_F(ResearchDataWorkbenchViewTest, FailuresAreToldInTheStudyDataAlertUntilDismissed)
{
    expand();
    // notes.txt is neither CSV nor JSON, so the import ends in the alert rather than a review.
    importToTheEnd("notes.txt");
    QMessageBox* alert = view->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), "Study data");
    EXPECT_EQ(alert->text(), "Choose a CSV or row-oriented JSON file.");
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), "OK");

    // A second message takes the place of the first in the same alert.
    model().setMessage("<b>second</b>");
    EXPECT_EQ(view->alert(), alert);
    EXPECT_EQ(alert->text(), "<b>second</b>");

    // Escape and the OK button both close the alert and clear the model's message.
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(view->alert(), nullptr);
    EXPECT_FALSE(model().message().has_value());

    importToTheEnd("notes.txt");
    ASSERT_NE(view->alert(), nullptr);
    view->alert()->button(QMessageBox::Ok)->click();
    EXPECT_EQ(view->alert(), nullptr);
    EXPECT_FALSE(model().message().has_value());
}

TEST_F(ResearchDataWorkbenchViewTest, TakenOffThePageTheViewEndsItsImport)
{
    expand();
    gate = std::make_shared<PhaseGate>(TabularImportPhase::reading, PhaseGate::AfterStop::stops);
    choose("trial.csv");
    QTest::mouseClick(&view->importButton(), Qt::LeftButton);
    gate->waitForArrival();

    // Hiding alone ends the import and clears its progress, before any run is drained.
    view->hide();
    EXPECT_FALSE(model().isImporting());
    EXPECT_FALSE(model().importOperation().progress().has_value());
    // After the drain, showing the view again finds it back at rest.
    drainRuns();
    view->show();
    EXPECT_FALSE(view->progressRow().isVisible());
    EXPECT_TRUE(view->importButton().isVisible());
    EXPECT_FALSE(view->reviewGroup().isVisible());
}

TEST_F(ResearchDataWorkbenchViewTest, LeavingThePageDuringAnImportOrItsAcceptanceLeavesTheRunsHarmless)
{
    expand();
    // The run goes on past the view's end and still delivers its phases and its preview.
    gate = std::make_shared<PhaseGate>(TabularImportPhase::reading, PhaseGate::AfterStop::goesOn);
    choose("trial.csv");
    QTest::mouseClick(&view->importButton(), Qt::LeftButton);
    gate->waitForArrival();
    delete view;
    gate->release();
    drainRuns();
    EXPECT_TRUE(storedVersions().empty());

    // An acceptance under way when the page goes is stored all the same.
    gate.reset();
    placeView(services());
    expand();
    importToTheEnd("trial.csv");
    // The accept is clicked and the view deleted right after; the version must still be stored
    // within 5 seconds.
    QTest::mouseClick(&view->reviewGroup().acceptButton(), Qt::LeftButton);
    delete view;
    drainRuns();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedVersions().size() == 1; }, 5000));
}

TEST_F(ResearchDataWorkbenchViewTest, LeavingThePageDuringAProfileLetsTheProfileRunOnToItsEnd)
{
    // A stored version built from two JSON rows, shared by both cases.
    const auto version = acceptedVersion(R"([{"age":31},{"age":40}])");

    struct Case {
        const char* name;
        std::optional<LocalAnalysisError::Kind> failure;
        const char* status;
    };
    // The first case uses the view from SetUp; after its deletion the QPointer is null, so the
    // second case places a fresh view.
    for (const Case& c : {Case{"the profile completes", {}, "completed"},
                          Case{"the profile times out", LocalAnalysisError::Kind::timeout, "failed"}}) {
        if (!view)
            placeView(services());
        service.failure = c.failure;
        model().profileVersion(version);
        ASSERT_TRUE(model().analyzingID().has_value()) << c.name;
        // One progress report arrives before the view is deleted and one after, so the run must
        // take reports with no view present.
        service.report({0.3});
        delete view;
        service.report({0.6});
        service.end();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto runs = storedRuns();
                return !runs.empty() && runs.back()->status() != "running";
            },
            5000))
            << c.name;
        const auto run = storedRuns().back();
        EXPECT_EQ(run->status(), c.status) << c.name;
        // A completed run ends at 1.0; the timed-out run keeps 0.6, the last progress reported
        // before it ended.
        EXPECT_EQ(run->progress(), c.failure ? 0.6 : 1.0) << c.name;
    }
}

} // namespace
} // namespace quillbrae
