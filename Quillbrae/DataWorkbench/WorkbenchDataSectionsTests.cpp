/*
 * End-to-end widget tests of the workbench's accepted-versions list, its comparison choice, the
 * profile panel, the opening of the studio and the saved-visualizations list. Each test stores
 * entities through the test bench's context and then opens a ResearchDataWorkbenchView on a page.
 * It drives the view as a user would, by clicking the cells the button delegate draws or by keys.
 * A fake analysis service records calls and is ended or failed by hand. Lists reread the store in
 * later turns of the event loop, so checks after a save poll with qWaitFor or drain pending runs.
 */
#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/DatasetComparisonPanel.h"
#include "DataWorkbench/DatasetProfilePanel.h"
#include "DataWorkbench/DatasetProfileTableModel.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/SavedVisualizationsModel.h"
#include "DataWorkbench/VisualizationRenameDialog.h"
#include "DataWorkbench/WorkbenchListView.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationPersistence.h"
#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioSheet.h"

#include "ChartPayloads.h"
#include "DataWorkbenchTesting.h"
#include "QStringPrinting.h"
#include "TabularValueShorthands.h"

#include <QBrush>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace quillbrae {
namespace {

using testing::real;
using testing::text;

// A fixed two-column shape of region text and revenue real; only the rows differ between tests.
TabularDataset salesTable(std::vector<TabularRow> rows)
{
    return TabularDataset({{"region", TabularType::string}, {"revenue", TabularType::double_}}, std::move(rows), {});
}

// Two rows, which the version list shows as "2 rows".
const TabularDataset kSales = salesTable({{text("North"), real(10)}, {text("South"), real(20)}});

// The workbench of a project on its page, opened.
class WorkbenchDataSectionsTest : public ::testing::Test, protected testing::DataWorkbenchTestBench {
protected:
    void SetUp() override
    {
        // The stretch fills the page until showView inserts the view above it at index 0.
        auto* layout = new QVBoxLayout(&page);
        layout->addStretch(1);
        page.resize(1000, 800);
    }

    void showView()
    {
        // Built only when a test calls showView, after the test has stored its data, so the view's
        // first read sees that data.
        view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier(), services());
        static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, view);
        view->show();
        page.show();
        page.activateWindow();
        // The keyboard tests need an active window. A failed assertion returns from this helper
        // only, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        // Expanded so the sections inside the group can pass the visibility checks.
        view->group().setExpanded(true);
    }

    ResearchDataWorkbenchModel& model() { return view->model(); }

    AcceptedVersionsModel& accepted() { return view->acceptedModel(); }
    SavedVisualizationsModel& saved() { return view->savedModel(); }

    // A role with no value reads as an empty string.
    QString cell(const QAbstractItemModel& rows, int row, int column, int role = Qt::DisplayRole)
    {
        return rows.index(row, column).data(role).toString();
    }

    QStringList rowTitles()
    {
        QStringList titles;
        for (int row = 0; row < accepted().rowCount(); ++row)
            titles.append(cell(accepted(), row, AcceptedVersionsModel::dataset) + " / "
                          + cell(accepted(), row, AcceptedVersionsModel::rows));
        return titles;
    }

    QStringList savedTitles()
    {
        QStringList titles;
        for (int row = 0; row < saved().rowCount(); ++row)
            titles.append(cell(saved(), row, SavedVisualizationsModel::title));
        return titles;
    }

    // Clicks the button drawn in the cell, as a user does.
    static void press(WorkbenchListView& list, int row, int column)
    {
        list.scrollTo(list.model()->index(row, column));
        // Scrolled first so that the cell's centre lies in the viewport. The click goes to the
        // viewport, where the delegate's editorEvent sees both the press and the release.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellCentre(row, column));
    }

    // Ticks or unticks a version's comparison box from the keyboard: the row's box made current,
    // then Space.
    void toggleChoice(int row)
    {
        WorkbenchListView& list = view->acceptedList();
        list.setFocus();
        list.setCurrentIndex(accepted().index(row, AcceptedVersionsModel::compare));
        // Focus and the current index are set first, so Space reaches the compare cell of the
        // given row.
        QTest::keyClick(&list, Qt::Key_Space);
    }

    bool isTicked(int row)
    {
        // Reads the model's check state, not a painted widget.
        return accepted().index(row, AcceptedVersionsModel::compare).data(Qt::CheckStateRole).value<Qt::CheckState>()
            == Qt::Checked;
    }

    bool analyzeEnabled(int row)
    {
        // Analyze is turned off through its ItemIsEnabled flag, which the delegate also reads to
        // draw and ignore presses.
        return accepted().flags(accepted().index(row, AcceptedVersionsModel::analyze)).testFlag(Qt::ItemIsEnabled);
    }

    // A bar chart of revenue by region bound to the version, saved for the project.
    std::shared_ptr<VisualizationSpecEntity> savedChart(const std::shared_ptr<DatasetVersionEntity>& version,
                                                        const std::string& title, int minute,
                                                        const TabularDataset& table = kSales)
    {
        VisualizationSpec chart =
            testing::chartOf(VisualizationTemplate::bar,
                             {{VisualizationChannel::x, "region"}, {VisualizationChannel::y, "revenue"}}, table);
        // The chart is bound to the version by the version's UUID.
        chart.datasetVersionID = uuidOf(version->id());
        chart.title = title;
        auto saved = VisualizationPersistence::saveNew(chart, project, context());
        // Set after the chart is first saved and then saved again, so the minute decides its place
        // among the saved charts, newest first.
        saved->setUpdatedAt(start.addSecs(60 * minute));
        context().save();
        return saved;
    }

    // The action of the row's More menu, as the menu offers it.
    QAction* menuAction(int row, const QString& name)
    {
        QMenu* menu = view->moreMenu(row);
        // Checks the menu's accessible name on every lookup, so each use of a menu action also
        // tests it.
        EXPECT_EQ(menu->accessibleName(), "More actions for " + cell(saved(), row, SavedVisualizationsModel::title));
        for (QAction* action : menu->actions()) {
            if (action->text() == name)
                return action;
        }
        ADD_FAILURE() << "no action " << name.toStdString();
        return nullptr;
    }

    QWidget page;
    QPointer<ResearchDataWorkbenchView> view;
};

TEST_F(WorkbenchDataSectionsTest, OnlyTheProjectsAcceptedTablesAreListedNewestFirst)
{
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto sales = std::make_shared<DatasetEntity>(project, "Sales", DatasetOrigin::imported);
    const auto foreign = std::make_shared<DatasetEntity>(other, "Foreign", DatasetOrigin::imported);
    int minute = 0;
    // Each call stores a version one minute after the previous one, so the order of calls decides
    // the list order.
    const auto version = [&](const std::shared_ptr<DatasetEntity>& dataset, std::int64_t number,
                             std::optional<bool> accepted, std::optional<QString> format,
                             std::optional<std::int64_t> rows) {
        auto made = std::make_shared<DatasetVersionEntity>(dataset, number, "scope");
        made->setIsAccepted(accepted);
        made->setFormat(std::move(format));
        made->setRowCount(rows);
        made->setCreatedAt(start.addSecs(60 * ++minute));
        context().insert(made);
    };
    // Left out: another project's, not accepted, acceptance unset, and the citation records.
    version(foreign, 1, true, DatasetVersionFormat::csv, 4);
    // The three Sales versions below are left out: one not accepted, one with acceptance unset,
    // and one holding citation records.
    version(sales, 1, false, DatasetVersionFormat::csv, 4);
    version(sales, 2, std::nullopt, DatasetVersionFormat::csv, 4);
    version(sales, 3, true, DatasetVersionFormat::citationRecords, 4);
    context().save();
    showView();
    // With no version to list, the accepted section, the comparison panel and the saved section
    // all stay hidden.
    EXPECT_FALSE(view->acceptedSection().isVisible());
    EXPECT_FALSE(view->comparisonPanel().isVisible());
    EXPECT_FALSE(view->savedSection().isVisible());

    // Listed: a version without a format, one without a row count, and another dataset's between.
    version(sales, 4, true, std::nullopt, 12);
    // Trials is stored between the two listable Sales versions, so the list interleaves datasets
    // by creation time.
    const auto trials = std::make_shared<DatasetEntity>(project, "Trials", DatasetOrigin::imported);
    version(trials, 1, true, DatasetVersionFormat::json, 3);
    version(sales, 5, true, DatasetVersionFormat::csv, std::nullopt);
    context().save();
    // Three rows are listed once the view has seen the later save, without being reopened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted().rowCount() == 3; }, 5000));
    EXPECT_TRUE(view->acceptedSection().isVisible());
    EXPECT_TRUE(view->comparisonPanel().isVisible());
    // The newest is listed first. A missing row count shows as 0 rows, and version 4's missing
    // format still lets it be listed.
    EXPECT_EQ(
        rowTitles(),
        (QStringList{"Sales / 0 rows · version 5", "Trials / 3 rows · version 1", "Sales / 12 rows · version 4"}));
    EXPECT_EQ(cell(accepted(), 1, AcceptedVersionsModel::compare, Qt::AccessibleTextRole),
              "Select Trials version 1 for comparison");
    EXPECT_EQ(cell(accepted(), 1, AcceptedVersionsModel::analyze, Qt::AccessibleDescriptionRole),
              "Profiles this accepted dataset locally");
    EXPECT_EQ(cell(accepted(), 1, AcceptedVersionsModel::visualize, Qt::AccessibleDescriptionRole),
              "Opens the visualization studio for this exact accepted dataset version");
}

// A project of more versions and charts than one turn of the event loop reads: the workbench says
// it is reading them, lists them all once read, sees a save made meanwhile, and after that reads
// again only the chart a save changed.
TEST_F(WorkbenchDataSectionsTest, AProjectOfManyVersionsAndChartsIsReadInTurnsWhileTheWorkbenchSaysSo)
{
    // Ten more than the larger number of items either model reads per turn, so neither list can
    // finish in a single turn.
    const int count = int(std::max(LiveStoreQueryBase::kRowsPerSlice, SavedVisualizationsModel::kChartsPerSlice)) + 10;
    const auto first = acceptedTable("Sales", kSales, 0);
    const auto chart = savedChart(first, "Chart 0", 0);
    for (int index = 1; index < count; ++index) {
        const auto dataset =
            std::make_shared<DatasetEntity>(project, QStringLiteral("Table %1").arg(index), DatasetOrigin::imported);
        auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
        version->setIsAccepted(true);
        version->setFormat(DatasetVersionFormat::csv);
        version->setCreatedAt(start.addSecs(60 * index));
        context().insert(version);
        // Each copy reuses Chart 0's stored specification under its own title and update time.
        auto copy = std::make_shared<VisualizationSpecEntity>(project, QStringLiteral("Chart %1").arg(index),
                                                              chart->specificationData());
        copy->setUpdatedAt(start.addSecs(60 * index));
        context().insert(copy);
    }
    context().save();

    showView();
    auto* loading = view->findChild<QWidget*>(QStringLiteral("loadingLists"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible()) << "nothing is read yet";
    EXPECT_EQ(loading->accessibleName(), "Reading the project's datasets and visualizations…");
    EXPECT_EQ(accepted().rowCount(), 0);
    EXPECT_FALSE(view->acceptedSection().isVisible());

    // Saved while the versions are being read.
    const auto latest = std::make_shared<DatasetEntity>(project, "Latest", DatasetOrigin::imported);
    auto added = std::make_shared<DatasetVersionEntity>(latest, 1, "scope");
    added->setIsAccepted(true);
    added->setFormat(DatasetVersionFormat::csv);
    added->setCreatedAt(start.addSecs(60 * count));
    context().insert(added);
    // Saved after the view has started reading, so either the read under way or a later one must
    // include it.
    context().save();

    // count versions plus Latest. The longer wait covers the several turns the read takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loading->isVisible() && accepted().rowCount() == count + 1; }, 10000))
        << accepted().rowCount();
    EXPECT_EQ(saved().rowCount(), count);
    EXPECT_TRUE(view->acceptedSection().isVisible());
    EXPECT_TRUE(view->savedSection().isVisible());
    // Latest was created last and leads the list; Sales, created at minute 0, ends it.
    EXPECT_EQ(rowTitles().front(), "Latest / 0 rows · version 1");
    EXPECT_EQ(rowTitles().back(), "Sales / 2 rows · version 1");
    // Chart count − 1 has the latest update time and Chart 0 the earliest.
    EXPECT_EQ(savedTitles().front(), QStringLiteral("Chart %1").arg(count - 1));
    EXPECT_EQ(savedTitles().back(), "Chart 0");

    // One chart renamed: only it is read again, at once.
    QSignalSpy loadingChanges(&saved(), &SavedVisualizationsModel::loadingChanged);
    QSignalSpy reset(&saved(), &QAbstractItemModel::modelReset);
    // A new title and an update time later than every other chart move it to the front.
    chart->setTitle("Renamed");
    chart->setUpdatedAt(start.addSecs(60 * (count + 1)));
    context().save();
    ASSERT_TRUE(reset.wait(5000));
    EXPECT_EQ(savedTitles().front(), "Renamed");
    EXPECT_EQ(saved().rowCount(), count);
    // The save changed this one chart only, so it is the only chart read again.
    ASSERT_TRUE(model().touchedVisualizations().has_value());
    EXPECT_EQ(*model().touchedVisualizations(), (std::unordered_set<const VisualizationSpecEntity*>{chart.get()}));
    // No loading state is entered for a single changed chart, and the loading note stays hidden.
    EXPECT_TRUE(loadingChanges.isEmpty());
    EXPECT_FALSE(loading->isVisible());
}

TEST_F(WorkbenchDataSectionsTest, AThirdVersionCannotBeChosenUntilAnotherIsLetGo)
{
    // Three versions of one dataset created at minutes 1 to 3, listed as v3, v2, v1.
    for (int minute = 1; minute <= 3; ++minute)
        acceptedTable("Sales", salesTable({{text("North"), real(minute)}}), minute);
    showView();
    ASSERT_EQ(accepted().rowCount(), 3);
    toggleChoice(0);
    toggleChoice(1);
    // Rows 0 and 1 are the two newest, named in list order.
    EXPECT_EQ(view->comparisonPanel().readiness().text(), "Ready to compare Sales v3 with Sales v2.");

    // The third choice is refused and changes nothing.
    toggleChoice(2);
    // A refused third choice leaves its box unticked and the two earlier choices in place.
    EXPECT_FALSE(isTicked(2));
    EXPECT_TRUE(isTicked(0));
    EXPECT_TRUE(isTicked(1));
    EXPECT_FALSE(model().comparison().isChosen(accepted().version(2)->id()));
    // The refusal raises no alert.
    EXPECT_EQ(view->alert(), nullptr);

    toggleChoice(0);
    // With one choice let go, the panel asks again for exactly two.
    EXPECT_EQ(view->comparisonPanel().readiness().text(), "Choose exactly two accepted dataset versions.");
    toggleChoice(2);
    // Once one box is free, the third version can be chosen.
    EXPECT_TRUE(isTicked(2));
    EXPECT_TRUE(model().comparison().isChosen(accepted().version(2)->id()));
}

TEST_F(WorkbenchDataSectionsTest, WhileAProfileRunsEveryAnalyzeWaitsAndAFailureIsTold)
{
    acceptedTable("Sales", kSales, 1);
    acceptedTable("Trials", salesTable({{text("East"), real(1)}}), 2);
    showView();
    // Row 1 is Sales, created before Trials, so it is listed second.
    press(view->acceptedList(), 1, AcceptedVersionsModel::analyze);
    // The fake service records the call and does not finish until end() is called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.calls.empty(); }, 5000));

    EXPECT_EQ(cell(accepted(), 1, AcceptedVersionsModel::analyze), "Analyzing…");
    EXPECT_EQ(cell(accepted(), 0, AcceptedVersionsModel::analyze), "Analyze");
    for (int row = 0; row < 2; ++row) {
        // Every Analyze cell is disabled while any profile runs; Visualize stays enabled.
        EXPECT_FALSE(analyzeEnabled(row));
        EXPECT_TRUE(accepted().flags(accepted().index(row, AcceptedVersionsModel::visualize)) & Qt::ItemIsEnabled);
    }
    // Pressing a waiting Analyze starts nothing.
    press(view->acceptedList(), 0, AcceptedVersionsModel::analyze);
    // Pressing a disabled Analyze leaves the running version unchanged.
    EXPECT_EQ(model().analyzingID(), accepted().version(1)->id());

    // The failure is set before end(), so the run ends with that error.
    service.failure = LocalAnalysisError::Kind::unavailable;
    service.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().analyzingID(); }, 5000));
    ASSERT_NE(view->alert(), nullptr);
    EXPECT_EQ(view->alert()->text().toStdString(),
              LocalAnalysisError(LocalAnalysisError::Kind::unavailable).description());
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(cell(accepted(), row, AcceptedVersionsModel::analyze), "Analyze");
        EXPECT_TRUE(analyzeEnabled(row));
    }
}

// A version's profile is shown with it: how far it has come while it runs, its columns after, the
// reason in a sentence when it fails; choosing another version shows that one's.
TEST_F(WorkbenchDataSectionsTest, AProfileShowsItsProgressWhileItRunsAndItsResultAfter)
{
    acceptedTable("Sales", kSales, 1);
    acceptedTable("Trials", salesTable({{text("East"), real(1)}, {text("West"), testing::null}}), 2);
    showView();
    DatasetProfilePanel& panel = view->profilePanel();
    EXPECT_FALSE(panel.isVisible());

    // Row 0 is Trials, the newer table, so its profile is the one that opens.
    press(view->acceptedList(), 0, AcceptedVersionsModel::analyze);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.calls.empty(); }, 5000));
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.title(), "Profile of Trials v1");
    // Two reports; the panel follows the later one, and 0.475 shows as 47 percent.
    service.report({0.15, 0.475});
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.progress().accessibleDescription() == "47 percent"; }, 5000));
    EXPECT_TRUE(panel.progress().isVisible());
    EXPECT_EQ(panel.status().text(), "Analyzing locally… 47 percent");
    EXPECT_EQ(cell(accepted(), 0, AcceptedVersionsModel::profile), "Profiling 47 percent");
    // Only the running version shows progress in the profile column.
    EXPECT_EQ(cell(accepted(), 1, AcceptedVersionsModel::profile), "Not profiled");

    service.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.tableModel() != nullptr; }, 5000));
    EXPECT_FALSE(panel.progress().isVisible());
    EXPECT_TRUE(panel.table().isVisible());
    EXPECT_EQ(panel.status().text(), "2 rows · 2 columns · quillbrae-local 1.0.0");
    EXPECT_EQ(cell(accepted(), 0, AcceptedVersionsModel::profile), "Profiled");
    const DatasetProfileTableModel& columns = *panel.tableModel();
    ASSERT_EQ(columns.rowCount(), 2);
    std::map<QString, QStringList> shown;
    for (int row = 0; row < 2; ++row)
        shown[columns.text(row, DatasetProfileTableModel::name)] = {
            columns.text(row, DatasetProfileTableModel::kind), columns.text(row, DatasetProfileTableModel::present),
            columns.text(row, DatasetProfileTableModel::nulls), columns.text(row, DatasetProfileTableModel::mean)};
    // Trials has one null revenue: present 1, nulls 1, mean 1. The categorical region column has
    // no mean.
    EXPECT_EQ(shown["region"], (QStringList{"categorical", "2", "0", ""}));
    EXPECT_EQ(shown["revenue"], (QStringList{"numeric", "1", "1", "1"}));

    // The other version, chosen in the list, has not been profiled; its failure reads as a sentence.
    view->acceptedList().setCurrentIndex(accepted().index(1, AcceptedVersionsModel::dataset));
    // Selecting any cell of another row switches the panel to that version.
    EXPECT_EQ(panel.title(), "Profile of Sales v1");
    EXPECT_EQ(panel.status().text(), "Not profiled yet. Choose Analyze to profile this version on this computer.");
    EXPECT_FALSE(panel.table().isVisible());
    press(view->acceptedList(), 1, AcceptedVersionsModel::analyze);
    // A second call shows the first run has finished and a new one has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls.size() == 2; }, 5000));
    service.failure = LocalAnalysisError::Kind::timeout;
    service.end();
    // A failure reads as a sentence in the panel and as "Profile failed" in the list.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel.status().text() == "Profile failed. Local analysis timed out."; }, 5000))
        << panel.status().text().toStdString();
    EXPECT_EQ(cell(accepted(), 1, AcceptedVersionsModel::profile), "Profile failed");
}

TEST_F(WorkbenchDataSectionsTest, VisualizeOpensTheStudioAnewForTheVersionEachTime)
{
    const auto first = acceptedTable("Sales", kSales, 1);
    const auto second = acceptedTable("Sales", salesTable({{text("East"), real(1)}}), 2);
    showView();
    // Row 1 is the older version of the two.
    ASSERT_EQ(accepted().version(1), first);

    press(view->acceptedList(), 1, AcceptedVersionsModel::visualize);
    ASSERT_NE(view->studio(), nullptr);
    // Each opening makes a selection with its own id, compared after the studio is opened again.
    const QUuid selection = model().studioSelection()->id;
    const VisualizationStudioInputs& inputs = view->studio()->model().inputs();
    EXPECT_EQ(inputs.version, first);
    EXPECT_EQ(inputs.existing, nullptr);
    // Both versions of the dataset can be charted, lowest number first.
    ASSERT_EQ(inputs.availableVersions.size(), 2u);
    EXPECT_EQ(inputs.availableVersions[0], first);
    EXPECT_EQ(inputs.availableVersions[1], second);

    // Cancelling closes the studio in a later turn, and the selection is cleared with it.
    view->studio()->cancelStudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->studio(); }, 5000));
    EXPECT_FALSE(model().studioSelection().has_value());

    // From the keyboard: the cell made current, then Return.
    view->acceptedList().setFocus();
    view->acceptedList().setCurrentIndex(accepted().index(1, AcceptedVersionsModel::visualize));
    // Return reaches the view as an activation, since the delegate ignores that key.
    QTest::keyClick(&view->acceptedList(), Qt::Key_Return);
    ASSERT_NE(view->studio(), nullptr);
    EXPECT_NE(model().studioSelection()->id, selection);
}

TEST_F(WorkbenchDataSectionsTest, SavedChartsTellWhetherTheirVersionStillHoldsWhatTheyWereMadeFrom)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const TabularDataset east = salesTable({{text("East"), real(1)}});
    const auto gone = acceptedTable("Sales", east, 2);
    savedChart(version, "Regions", 1);
    const auto unreadable = savedChart(version, "Unreadable", 2);
    savedChart(gone, "Gone", 3, east);
    const auto sales = savedChart(version, "Sales", 4);
    // Made unreadable after the chart was saved, so the list must skip it when reading.
    unreadable->setSpecificationData("not a chart");
    // Removing version 2 leaves the chart "Gone" without its version.
    context().remove(gone);
    // Renumbering keeps the chart current, and its status names the new number 3.
    version->setVersionNumber(3);
    context().save();
    showView();

    // Left out without a word: the chart that cannot be read and the one whose version is gone.
    EXPECT_EQ(savedTitles(), (QStringList{"Sales", "Regions"}));
    // The charts that are left out raise no alert.
    EXPECT_EQ(view->alert(), nullptr);
    EXPECT_EQ(cell(saved(), 0, SavedVisualizationsModel::status), "Bound to dataset version 3");
    EXPECT_EQ(cell(saved(), 0, SavedVisualizationsModel::more, Qt::AccessibleTextRole), "More actions for Sales");
    // The summary holds the first 12 characters of the version's content hash.
    EXPECT_TRUE(cell(saved(), 0, SavedVisualizationsModel::summary).contains(version->contentHash()->left(12)))
        << cell(saved(), 0, SavedVisualizationsModel::summary).toStdString();

    struct Case {
        const char* name;
        std::optional<QString> hash;
    };
    // Both a different hash and a missing hash mark the chart for review.
    const Case cases[] = {{"another content hash", QString(64, u'0')}, {"no content hash", std::nullopt}};
    for (const Case& c : cases) {
        version->setContentHash(c.hash);
        context().save();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return saved().rowCount() > 0
                    && cell(saved(), 0, SavedVisualizationsModel::status) == "Needs review: dataset version changed";
            },
            5000))
            << c.name;
        // The needs-review status gets its own colour through ForegroundRole.
        const QBrush colour =
            saved().index(0, SavedVisualizationsModel::status).data(Qt::ForegroundRole).value<QBrush>();
        EXPECT_EQ(colour.color().red(), 0xC8) << c.name;
    }

    // A listed chart whose stored specification changes is read again, whichever way it changes.
    unreadable->setSpecificationData(sales->specificationData());
    // The two swap: "Unreadable" becomes readable and is listed, while "Sales" becomes unreadable
    // and leaves.
    sales->setSpecificationData("not a chart");
    context().save();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QStringList titles = savedTitles();
            titles.sort();
            return titles == QStringList{"Regions", "Unreadable"};
        },
        5000))
        << savedTitles().join(u',').toStdString();
}

TEST_F(WorkbenchDataSectionsTest, ACopyIsTitledAfterItsChartAndListedFirst)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const auto original = savedChart(version, "Sales", 1);
    showView();

    // Duplicate stores a copy without opening the studio.
    menuAction(0, "Duplicate")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved().rowCount() == 2; }, 5000));
    EXPECT_EQ(savedTitles(), (QStringList{"Sales copy", "Sales"}));
    EXPECT_EQ(view->studio(), nullptr);

    menuAction(0, "Duplicate")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved().rowCount() == 3; }, 5000));
    // Each copy adds " copy" to its source's title and, as the newest, is listed first.
    EXPECT_EQ(savedTitles(), (QStringList{"Sales copy copy", "Sales copy", "Sales"}));

    const auto stored = storedVisualizations();
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& copy : stored) {
        ASSERT_NE(copy->project(), nullptr);
        EXPECT_EQ(copy->project()->id(), project->id());
        // Every copy belongs to the project and stays current for the version.
        EXPECT_FALSE(VisualizationPersistence::isStale(*copy, *version)) << copy->title().toStdString();
    }
}

TEST_F(WorkbenchDataSectionsTest, ACopyOfAChartWhoseVersionChangedIsRefusedWithAMessage)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    savedChart(version, "Sales", 1);
    // The hash changes after the chart was saved, so the chart needs review and cannot be copied.
    version->setContentHash(QString(64, u'0'));
    context().save();
    showView();

    menuAction(0, "Duplicate")->trigger();
    // The refusal shows an alert and stores nothing.
    ASSERT_NE(view->alert(), nullptr);
    EXPECT_FALSE(view->alert()->text().isEmpty());
    EXPECT_EQ(storedVisualizations().size(), 1u);
    // The list reads the store again in a turn of the event loop after a save.
    testing::drainRuns();
    // The list still holds only the original once pending runs are drained.
    EXPECT_EQ(savedTitles(), (QStringList{"Sales"}));
}

TEST_F(WorkbenchDataSectionsTest, RenamingTrimsTheNameAndNeitherNothingNorCancelChangesTheTitle)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const auto chart = savedChart(version, "Sales", 1);
    showView();

    struct Case {
        const char* name;
        QString typed;
        bool cancel;
        QString title; // afterwards
    };
    // Blank input keeps the old title. Cancel keeps it even though the field's text already
    // reached the model. Otherwise the spaces and line breaks around the name are trimmed.
    const Case cases[] = {
        {"spaces only", "   \n", false, "Sales"},
        {"cancelled", "Ignored", true, "Sales"},
        {"spaces and a line break around", "  Quarterly sales\n ", false, "Quarterly sales"},
    };
    for (const Case& c : cases) {
        menuAction(0, "Rename")->trigger();
        VisualizationRenameDialog* dialog = view->renameDialog();
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->windowTitle(), "Rename visualization");
        EXPECT_EQ(dialog->nameField().placeholderText(), "Visualization name");
        EXPECT_EQ(dialog->nameField().text(), chart->title()) << c.name;
        // Pasted, as a line break cannot be typed into the field.
        dialog->nameField().setText(c.typed);
        // Return in the field presses the default Rename button.
        if (c.cancel)
            QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(&dialog->nameField(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->renameDialog(); }, 5000)) << c.name;
        // However the dialog closed, the rename has ended.
        EXPECT_EQ(model().renamingVisualization(), nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return savedTitles() == QStringList{c.title}; }, 5000))
            << c.name << ": " << savedTitles().join(", ").toStdString();
        EXPECT_EQ(view->alert(), nullptr) << c.name;
    }
}

TEST_F(WorkbenchDataSectionsTest, OpeningAChartTwicePresentsTheStudioTwiceOnItsVersion)
{
    const auto version = acceptedTable("Sales", kSales, 1);
    const auto chart = savedChart(version, "Sales", 1);
    showView();

    // Presses the open button cell of the only saved chart.
    press(view->savedList(), 0, SavedVisualizationsModel::open);
    ASSERT_NE(view->studio(), nullptr);
    EXPECT_EQ(view->studio()->model().inputs().existing, chart);
    EXPECT_EQ(view->studio()->model().inputs().version, version);
    const QUuid first = model().studioSelection()->id;
    view->studio()->cancelStudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->studio(); }, 5000));

    press(view->savedList(), 0, SavedVisualizationsModel::open);
    ASSERT_NE(view->studio(), nullptr);
    // Opening the same chart again makes a new selection id.
    EXPECT_NE(model().studioSelection()->id, first);
}

} // namespace
} // namespace quillbrae
