/*
 * Drives the comparison panel inside a ResearchDataWorkbenchView by keyboard and mouse, with the
 * test bench's scripted comparison service standing in behind it: comparisons.calls records each
 * request, and report, end and failure steer the request in flight. SetUp stores four accepted
 * versions; showView puts a fresh view on a page and opens its group, and helpers tick versions,
 * run comparisons, open history rows and pick columns. The tests cover the readiness line, the
 * shortcut, progress and summary, cancelling, leaving the page, failures, the column side-by-side
 * view, rows that cannot be read, long columns, the newest stored run shown on arrival, and
 * sideways scrolling. Runs and column readings end asynchronously, so the tests wait on conditions
 * with qWaitFor instead of assuming an order.
 */
#include "DataWorkbench/DatasetComparisonPanel.h"

#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/ComparisonColumnDetailView.h"
#include "DataWorkbench/ComparisonHistoryModel.h"
#include "DataWorkbench/ComparisonSummaryView.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/WorkbenchListView.h"
#include "Store/StoreContext.h"

#include "DataWorkbenchTesting.h"
#include "QStringPrinting.h"
#include "TabularValueShorthands.h"

#include "Analysis/LocalDatasetAnalyzer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillbrae {
namespace {

using testing::integer;
using testing::real;
using testing::text;

// Two columns, region as text and revenue as a double; the Sales and Revenue versions share them,
// so those versions can be compared.
TabularDataset salesTable(std::vector<TabularRow> rows)
{
    return TabularDataset({{"region", TabularType::string}, {"revenue", TabularType::double_}}, std::move(rows), {});
}

// Reads the display text of column 0 in each row, top to bottom.
QStringList valuesIn(const QListView& list)
{
    QStringList values;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        values.append(list.model()->index(row, 0).data().toString());
    return values;
}

// Two versions of "Sales", a version of "Revenue" with the same columns and one of "Returns" with
// others, newest first: Revenue, Returns, Sales 2, Sales 1.
class DatasetComparisonPanelTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    void SetUp() override
    {
        // Sales v1 has North 10 and South 20, and Sales v2 has North 12, South 20 and East 5; the
        // column test expects exactly these revenue values.
        firstSales = acceptedTable("Sales", salesTable({{text("North"), real(10)}, {text("South"), real(20)}}), 1);
        secondSales = acceptedTable(
            "Sales", salesTable({{text("North"), real(12)}, {text("South"), real(20)}, {text("East"), real(5)}}), 2);
        // Returns has units instead of revenue, so pairing it with a Sales version gives the
        // mismatched-columns readiness.
        returns = acceptedTable("Returns",
                                TabularDataset({{"region", TabularType::string}, {"units", TabularType::integer}},
                                               {{text("North"), integer(3)}}, {}),
                                3);
        // The last arguments 1 to 4 follow the newest-first order named above, from Sales 1 to
        // Revenue.
        revenue = acceptedTable("Revenue", salesTable({{text("West"), real(7)}}), 4);
        // The stretch sits below the view; at 1100 pixels wide the summary table fits without
        // sideways scrolling.
        auto* layout = new QVBoxLayout(&page);
        layout->addStretch(1);
        page.resize(1100, 900);
    }

    // Puts the view on the page, shows the page and opens the group.
    void showView()
    {
        view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier(), services());
        // Inserted at index 0, above the stretch that SetUp added.
        static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, view);
        view->show();
        page.show();
        // The page must be the active window for key clicks and the shortcut to reach the view.
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        // The panel lives inside the group, so the group is expanded to make its widgets visible.
        view->group().setExpanded(true);
    }

    DatasetComparisonPanel& panel() { return view->comparisonPanel(); }
    DatasetComparisonSession& session() { return view->model().comparison(); }

    // Ticks or unticks the version's comparison box from the keyboard.
    void toggle(const std::shared_ptr<DatasetVersionEntity>& version)
    {
        // A negative row means the version is not listed, and the helper stops there.
        const int row = view->acceptedModel().rowOf(version->id());
        ASSERT_GE(row, 0) << "no row";
        WorkbenchListView& list = view->acceptedList();
        list.setFocus();
        list.setCurrentIndex(view->acceptedModel().index(row, AcceptedVersionsModel::compare));
        // Space on the current cell of the compare column toggles its check box, as a keyboard
        // user would.
        QTest::keyClick(&list, Qt::Key_Space);
    }

    int historyCount() { return panel().historyModel().rowCount(); }
    // A history row as it is read out: its date, status and engine.
    QString historyRow(int row)
    {
        // The accessible text of the date cell reads out the whole row, which the tests search for
        // a status and "No result".
        return panel()
            .historyModel()
            .index(row, ComparisonHistoryModel::created)
            .data(Qt::AccessibleTextRole)
            .toString();
    }
    void openHistoryRow(int row)
    {
        WorkbenchListView& list = panel().historyView();
        // A click at the centre of the status cell reaches the view's clicked signal, which opens
        // the row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellCentre(row, ComparisonHistoryModel::status));
    }

    // Compares the two versions of Sales through the scripted service, to the end.
    void compareSales()
    {
        toggle(firstSales);
        toggle(secondSales);
        QTest::mouseClick(&panel().runButton(), Qt::LeftButton);
        // The scripted service records the request before end is called; calling end earlier would
        // have no request to finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !comparisons.calls.empty(); }, 5000));
        comparisons.end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isComparing(); }, 5000));
    }

    // qobject_cast gives null when the result area holds another kind of widget or nothing at all.
    ComparisonSummaryView* summary() { return qobject_cast<ComparisonSummaryView*>(panel().result()); }
    ComparisonColumnDetailView* detail() { return qobject_cast<ComparisonColumnDetailView*>(panel().result()); }
    // Whether the result area holds a control or text of this name.
    bool shows(const QString& name)
    {
        if (!panel().result())
            return false;
        // The result widget itself counts, as do all its descendants, so a bare label and a text
        // deep inside a detail view are both found.
        if (panel().result()->accessibleName() == name)
            return true;
        const auto children = panel().result()->findChildren<QWidget*>();
        return std::ranges::any_of(children, [&](const QWidget* child) { return child->accessibleName() == name; });
    }

    QPushButton* columnButton(const QString& name)
    {
        for (const auto& row : summary()->rows()) {
            if (row.column->text() == name)
                return row.column;
        }
        // Records a failure and returns null, so the calling test fails instead of clicking an
        // unknown column.
        ADD_FAILURE() << "no column " << name.toStdString();
        return nullptr;
    }

    // A completed comparison run of the versions stored as the service would have answered it.
    std::shared_ptr<AnalysisRunEntity> storedComparison(const std::shared_ptr<DatasetVersionEntity>& left,
                                                        const std::shared_ptr<DatasetVersionEntity>& right,
                                                        const std::string& leftRows, const std::string& rightRows,
                                                        int minute)
    {
        // A run of the left version, marked as a comparison with the right one and completed with
        // the local analyzer's contract as the result.
        auto run = std::make_shared<AnalysisRunEntity>(left, "scope");
        run->markRunningComparison(right->id());
        const TalvikContract contract =
            LocalDatasetAnalyzer::compare(leftRows, rightRows, "Left", "Right", [](double) {}, {});
        run->markCompleted(QByteArray::fromStdString(contract.canonicalJSON()), "quillbrae-local", "1.0.0");
        // Each minute sets the run 60 seconds later than the previous one: minute 5 is 300 seconds
        // after start, minute 6 is 360, so the run with the larger minute is newer.
        run->setCreatedAt(start.addSecs(60 * minute));
        context().insert(run);
        // Saved before the view is built, so the view finds the run when it loads its history.
        context().save();
        return run;
    }

    std::shared_ptr<DatasetVersionEntity> firstSales;
    std::shared_ptr<DatasetVersionEntity> secondSales;
    std::shared_ptr<DatasetVersionEntity> returns;
    std::shared_ptr<DatasetVersionEntity> revenue;
    QWidget page;
    QPointer<ResearchDataWorkbenchView> view;
};

TEST_F(DatasetComparisonPanelTest, TheReadinessLineTellsWhatTheChoiceAllows)
{
    // chosen is clicked in the order given, which matters only to show that order does not decide
    // the sides.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<DatasetVersionEntity>> chosen; // in the order of the clicks
        QString readiness;
    };
    // Revenue v1 is newer than Sales v1, so it is named first although Sales was ticked first.
    const Case cases[] = {
        {"nothing chosen", {}, "Choose exactly two accepted dataset versions."},
        {"one version", {firstSales}, "Choose exactly two accepted dataset versions."},
        {"other columns", {firstSales, returns}, "Choose datasets with matching column names and compatible types."},
        {"the older chosen first", {firstSales, revenue}, "Ready to compare Revenue v1 with Sales v1."},
        {"two versions of one dataset", {secondSales, firstSales}, "Ready to compare Sales v2 with Sales v1."},
    };
    for (const Case& c : cases) {
        // A fresh view for each case clears the previous case's choice; on the first pass the
        // QPointer is null and the delete does nothing.
        delete view;
        showView();
        for (const auto& version : c.chosen)
            toggle(version);
        EXPECT_EQ(panel().readiness().text(), c.readiness) << c.name;
        EXPECT_TRUE(panel().isVisible()) << c.name;
        // The run button is enabled exactly when the readiness line begins with "Ready".
        EXPECT_EQ(panel().runButton().isEnabled(), c.readiness.startsWith("Ready")) << c.name;
        EXPECT_EQ(panel().readiness().foregroundRole(),
                  c.readiness.startsWith("Ready") ? QPalette::WindowText : QPalette::PlaceholderText)
            << c.name;
    }
}

TEST_F(DatasetComparisonPanelTest, TheShortcutRunsAComparisonOfTheNewerWithTheOlderAndShowsItsProgressAndSummary)
{
    showView();
    // Not ready: the shortcut does nothing. A shortcut presses its button at once and clicks it
    // when the short press it shows has ended, so a button the keys did not press is never clicked.
    toggle(firstSales);
    // Counts presses of the run button, so the test can tell whether the shortcut reached it at
    // all.
    QSignalSpy pressed(&panel().runButton(), &QAbstractButton::pressed);
    // With one version ticked the button is disabled, so the shortcut neither presses it nor
    // starts a run.
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(session().isComparing());
    EXPECT_FALSE(panel().progressBar().isVisible());

    toggle(secondSales);
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pressed.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().isComparing(); }, 5000));
    EXPECT_FALSE(panel().runButton().isVisible());
    EXPECT_TRUE(panel().cancelButton().isVisible());
    EXPECT_TRUE(panel().progressBar().isVisible());
    // Before any report, the title is the starting message and the bar reads 0.
    EXPECT_EQ(panel().progressTitle().text(), "Starting comparison");
    EXPECT_EQ(panel().progressBar().value(), 0);
    EXPECT_EQ(panel().progressBar().accessibleDescription(), "0 percent");

    ASSERT_TRUE(QTest::qWaitFor([&] { return !comparisons.calls.empty(); }, 5000));
    // The newer version is the left side, whichever was chosen first.
    EXPECT_EQ(comparisons.calls[0].leftRecords, secondSales->recordsData().toStdString());
    EXPECT_EQ(comparisons.calls[0].rightRecords, firstSales->recordsData().toStdString());
    // Each side is named by its dataset and version, so two versions of one dataset read apart.
    EXPECT_EQ(comparisons.calls[0].leftLabel, "Sales v2");
    EXPECT_EQ(comparisons.calls[0].rightLabel, "Sales v1");

    // While running, the shortcut starts nothing more: it does not press the hidden button.
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    // The press count stays at 1 and no second request is made while the first is running.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(comparisons.calls.size(), 1u);

    // 0.157 reads "15 percent" through the floored percent; the title takes the progress message
    // made for that fraction.
    comparisons.report({0.157});
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel().progressBar().accessibleDescription() == "15 percent"; }, 5000));
    EXPECT_EQ(panel().progressTitle().text(),
              QString::fromStdString(TalvikProgressEvent::progress("compare", 0.157).message));

    comparisons.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isComparing(); }, 5000));
    EXPECT_TRUE(panel().runButton().isVisible());
    EXPECT_FALSE(panel().cancelButton().isVisible());
    // The bar keeps the last event it was given.
    EXPECT_TRUE(panel().progressBar().isVisible());
    // After the end the progress row stays, still showing 15 percent from the last report.
    EXPECT_EQ(panel().progressBar().accessibleDescription(), "15 percent");

    ASSERT_NE(summary(), nullptr);
    const QString caption = summary()->caption().text();
    EXPECT_TRUE(caption.startsWith("Sales v2 compared with Sales v1 · ")) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(" · Completed")) << caption.toStdString();
    // One summary row per shared column, region and revenue, in that order.
    ASSERT_EQ(summary()->rows().size(), 2u);
    const auto& region = summary()->rows()[0];
    EXPECT_EQ(region.column->text(), "region");
    EXPECT_EQ(region.column->accessibleDescription(), "Shows both datasets for this column");
    EXPECT_EQ(region.schema->text(), "Compatible");
    EXPECT_EQ(region.metrics->text(), "No reported change");
    EXPECT_EQ(region.notes->text(), "");
    const auto& revenueRow = summary()->rows()[1];
    EXPECT_EQ(revenueRow.column->text(), "revenue");
    // Only the prefix of revenue's metrics is fixed; the numbers after it are not checked.
    EXPECT_TRUE(revenueRow.metrics->text().startsWith("mean: ")) << revenueRow.metrics->text().toStdString();
    EXPECT_TRUE(summary()->alerts().empty());

    // The history appears once the run's save reaches it, and it starts collapsed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel().history().isVisible(); }, 5000));
    EXPECT_EQ(panel().history().titleButton()->text(), "Comparison history (1)");
    EXPECT_FALSE(panel().history().isExpanded());
}

TEST_F(DatasetComparisonPanelTest, ACancelledComparisonEndsWithoutAMessageAndIsListedAsCancelled)
{
    showView();
    toggle(firstSales);
    toggle(secondSales);
    QTest::mouseClick(&panel().runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !comparisons.calls.empty(); }, 5000));

    // The run in flight is listed already; opened, it shows nothing yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyCount() == 1; }, 5000));
    panel().history().setExpanded(true);
    openHistoryRow(0);
    ASSERT_NE(session().shownRun(), nullptr);
    EXPECT_EQ(session().shownRun()->status(), "running");
    EXPECT_EQ(panel().result(), nullptr);

    QTest::mouseClick(&panel().cancelButton(), Qt::LeftButton);
    // The task ends when it notices; until then it can still be seen running.
    EXPECT_TRUE(panel().cancelButton().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isComparing(); }, 5000));
    EXPECT_TRUE(panel().runButton().isVisible());
    // A cancelled run raises no alert, unlike a failed one.
    EXPECT_EQ(view->alert(), nullptr);

    // The history follows the store, which has the run's end once the save is announced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyCount() == 1 && historyRow(0).contains("Cancelled"); }, 5000));
    EXPECT_TRUE(historyRow(0).endsWith("No result")) << historyRow(0).toStdString();
    EXPECT_EQ(panel().historyModel().index(0, ComparisonHistoryModel::created).data(Qt::AccessibleDescriptionRole),
              "Opens this persisted comparison");
    panel().history().setExpanded(true);
    openHistoryRow(0);
    ASSERT_NE(panel().result(), nullptr);
    EXPECT_EQ(panel().result()->accessibleName(), "Comparison cancelled");
}

TEST_F(DatasetComparisonPanelTest, LeavingThePageCancelsTheComparisonAndComingBackShowsTheNewestRun)
{
    showView();
    toggle(firstSales);
    toggle(secondSales);
    QTest::mouseClick(&panel().runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !comparisons.calls.empty(); }, 5000));

    // Hiding the view cancels the running comparison and clears the shown run.
    view->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isComparing(); }, 5000));
    EXPECT_EQ(view->alert(), nullptr);
    const auto runs = storedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->status(), "cancelled");
    EXPECT_EQ(session().shownRun(), nullptr);

    view->show();
    // Shown again, the session picks the newest stored run, here the cancelled one, whose label
    // fills the result area.
    ASSERT_NE(session().shownRun(), nullptr);
    EXPECT_EQ(session().shownRun()->id(), runs[0]->id());
    ASSERT_NE(panel().result(), nullptr);
    EXPECT_EQ(panel().result()->accessibleName(), "Comparison cancelled");

    // A run already shown stays when the page comes back.
    QTest::mouseClick(&panel().runButton(), Qt::LeftButton);
    // The second request only counts once the service has received it; ending it yields a
    // completed run to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return comparisons.calls.size() == 2; }, 5000));
    comparisons.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary() != nullptr; }, 5000));
    const auto shown = session().shownRun();
    ASSERT_EQ(shown->status(), "completed");
    view->hide();
    view->show();
    // With a run already shown, hiding and showing the view again keeps that same run instead of
    // choosing one anew.
    EXPECT_EQ(session().shownRun(), shown);
}

TEST_F(DatasetComparisonPanelTest, AFailedComparisonIsToldOnceAndLeavesTheShownResult)
{
    showView();
    compareSales();
    const auto shown = session().shownRun();
    ASSERT_NE(shown, nullptr);

    // Makes the next scripted request fail with a timeout.
    comparisons.failure = LocalAnalysisError::Kind::timeout;
    QSignalSpy messages(&view->model(), &ResearchDataWorkbenchModel::messageChanged);
    QTest::mouseClick(&panel().runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return comparisons.calls.size() == 2; }, 5000));
    comparisons.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isComparing(); }, 5000));

    ASSERT_NE(view->alert(), nullptr);
    const std::string_view expected = LocalAnalysisError(LocalAnalysisError::Kind::timeout).description();
    EXPECT_EQ(view->alert()->text().toStdString(), expected);
    // The failure message is sent exactly once.
    EXPECT_EQ(messages.count(), 1);
    // The earlier completed comparison stays on screen after the failed run.
    EXPECT_EQ(session().shownRun(), shown);
    // The failed run is listed first, above the completed one, for two rows in all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyCount() == 2 && historyRow(0).contains("Failed"); }, 5000));
}

TEST_F(DatasetComparisonPanelTest, AColumnIsShownSideBySideReadOnceAndTheSummaryIsOneClickAway)
{
    showView();
    compareSales();
    ASSERT_NE(summary(), nullptr);
    // Counts the readings of column values, so the test can show that revenue is read only once.
    QSignalSpy read(&session(), &DatasetComparisonSession::columnValuesChanged);

    QTest::mouseClick(columnButton("revenue"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail() && detail()->leftList(); }, 5000));
    EXPECT_EQ(detail()->leftGroup()->title(), "Sales v2");
    EXPECT_EQ(detail()->leftGroup()->accessibleName(), "Sales v2 dataset rows");
    EXPECT_EQ(detail()->rightGroup()->title(), "Sales v1");
    // Values in row order: Sales v2 on the left with 12, 20 and 5, Sales v1 on the right with 10
    // and 20.
    EXPECT_EQ(valuesIn(*detail()->leftList()), (QStringList{"12", "20", "5"}));
    EXPECT_EQ(valuesIn(*detail()->rightList()), (QStringList{"10", "20"}));
    // Each value reads out as "Row", its 1-based row number and the value: the third row of the
    // left side is "Row 3 5".
    EXPECT_EQ(detail()->leftList()->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(), "Row 3 5");
    // At 1100 pixels wide the two groups stand side by side at the same height.
    EXPECT_EQ(detail()->leftGroup()->y(), detail()->rightGroup()->y());

    // Narrow, the groups stand one above the other.
    page.resize(420, 900);
    // At 420 pixels the right group drops below the left one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail()->rightGroup()->y() > detail()->leftGroup()->y(); }, 5000));

    // Back to the summary and to the column again: the values kept are shown, nothing is read again.
    QTest::mouseClick(&detail()->summaryButton(), Qt::LeftButton);
    ASSERT_NE(summary(), nullptr);
    EXPECT_EQ(session().selectedColumn(), std::nullopt);
    QTest::mouseClick(columnButton("revenue"), Qt::LeftButton);
    ASSERT_NE(detail(), nullptr);
    ASSERT_NE(detail()->leftList(), nullptr);
    // A reading runs on the thread pool and tells its end through the main thread's queue.
    testing::drainRuns();
    EXPECT_EQ(read.count(), 1);

    // A new comparison keeps the column chosen.
    QTest::mouseClick(&panel().runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return comparisons.calls.size() == 2; }, 5000));
    comparisons.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session().isComparing(); }, 5000));
    // The chosen column survives a new run, so the new comparison opens straight in the detail
    // view.
    EXPECT_EQ(session().selectedColumn(), "revenue");
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail() && detail()->leftList(); }, 5000));
    // Both runs of the pair are kept, the newer listed first and shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyCount() == 2; }, 5000));
    const auto runs = session().history();
    EXPECT_EQ(session().shownRun()->id(), runs[0]->id());
    // history() lists newest first, and the shown run is that first entry.
    EXPECT_GE(runs[0]->createdAt(), runs[1]->createdAt());
}

TEST_F(DatasetComparisonPanelTest, RowsThatCannotBeReadAreSaidSoAndLongColumnsAreListedWhole)
{
    std::string longRows = "[";
    // Builds 1000 records, [{"n":1},{"n":2},…,{"n":1000}], for a long column.
    for (int row = 1; row <= 1000; ++row)
        longRows += (row > 1 ? ",{\"n\":" : "{\"n\":") + std::to_string(row) + "}";
    longRows += "]";
    // A version with empty records, whose rows cannot be decoded when its column is opened.
    const auto withoutRows = acceptedVersion("");
    const auto many = acceptedVersion(QByteArray::fromStdString(longRows));
    const auto few = acceptedVersion(R"([{"n":1}])");
    // The analyzer gets rows for both sides here, so this older run has a summary even though its
    // right version has no records.
    storedComparison(few, withoutRows, R"([{"n":1}])", R"([{"n":2}])", 5);
    // At minute 6 this run of the long version against the short one is the newest.
    storedComparison(many, few, longRows, R"([{"n":1}])", 6);
    showView();

    // The newest is shown when the workbench comes into view.
    ASSERT_NE(summary(), nullptr);
    QTest::mouseClick(columnButton("n"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return detail() && detail()->leftList(); }, 5000));
    const QListView& list = *detail()->leftList();
    // The long column is listed whole: 1000 rows, the last reading "Row 1000 1000".
    EXPECT_EQ(list.model()->rowCount(), 1000);
    EXPECT_EQ(list.model()->index(999, 0).data(Qt::AccessibleTextRole).toString(), "Row 1000 1000");
    // However many rows there are, the list stays between 120 and 240 pixels high.
    EXPECT_LE(list.height(), 240);
    EXPECT_GE(list.height(), 120);

    // Opening a run from the history returns to its summary.
    panel().history().setExpanded(true);
    ASSERT_EQ(historyCount(), 2);
    // Row 1 is the older run at minute 5, whose right side has no records.
    openHistoryRow(1);
    ASSERT_NE(summary(), nullptr);
    QTest::mouseClick(columnButton("n"), Qt::LeftButton);
    // Opening n on that run gives the undecodable-rows text and no left list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("Rows for this difference could not be decoded."); }, 5000));
    EXPECT_EQ(detail()->leftList(), nullptr);
}

TEST_F(DatasetComparisonPanelTest, TheNewestRunShownOnArrivalMayHaveFailedAndEveryAlertIsListed)
{
    // Columns a and b change type between the sides while c stays a boolean, so only c is
    // compatible.
    const std::string before = R"([{"a":1,"b":"x","c":true}])";
    const std::string after = R"([{"a":"one","b":2,"c":true}])";
    storedComparison(secondSales, firstSales, before, after, 5);
    // A failed comparison at minute 6, newer than the completed one at minute 5.
    auto failed = std::make_shared<AnalysisRunEntity>(secondSales, "scope");
    failed->markRunningComparison(firstSales->id());
    failed->markFailed("interrupted");
    failed->setCreatedAt(start.addSecs(60 * 6));
    context().insert(failed);
    context().save();
    showView();

    // On arrival the newest run is shown even though it failed, so the failure label fills the
    // result area.
    ASSERT_NE(panel().result(), nullptr);
    EXPECT_EQ(panel().result()->accessibleName(), "Comparison failed. Retry when ready.");
    EXPECT_EQ(panel().history().titleButton()->text(), "Comparison history (2)");

    panel().history().setExpanded(true);
    openHistoryRow(1);
    ASSERT_NE(summary(), nullptr);
    // The completed run's summary lists two alerts, each named with the "Comparison alert: "
    // prefix.
    ASSERT_EQ(summary()->alerts().size(), 2u);
    for (const QWidget* alert : summary()->alerts())
        EXPECT_TRUE(alert->accessibleName().startsWith("Comparison alert: ")) << alert->accessibleName().toStdString();
    // c is Compatible while a and b, which changed type, are Incompatible.
    for (const auto& row : summary()->rows())
        EXPECT_EQ(row.schema->text(), row.column->text() == "c" ? "Compatible" : "Incompatible");
}

TEST_F(DatasetComparisonPanelTest, TheTableScrollsSidewaysOnlyWhenThePanelIsNarrow)
{
    showView();
    compareSales();
    ASSERT_NE(summary(), nullptr);
    // At full width the table fits: no horizontal scroll bar, and its minimum width is below 720.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return summary()->tableArea().horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff; }, 5000));
    EXPECT_LT(summary()->table().minimumWidth(), 720);

    // At 360 pixels the scroll bar is always on and the table keeps a width of at least 720
    // instead of squeezing.
    page.resize(360, 900);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return summary()->tableArea().horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }, 5000));
    EXPECT_GE(summary()->table().width(), 720);
}

} // namespace
} // namespace quillbrae
