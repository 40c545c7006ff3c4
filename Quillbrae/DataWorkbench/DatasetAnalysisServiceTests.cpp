/*
 * Runs dataset analysis end to end through the service executable, against a temporary app store.
 * The tests profile one accepted version and check the stored run and its contract, let a profile
 * outlive the workbench view that started it, and compare two versions through the workbench
 * panel. SetUp gives each test a project with one accepted three-row version. storedRun reads the
 * stored runs through a new context on every call, so polling loops see what the service has saved
 * by then. Each test returns at once without checking anything when ranAsTheAppOfAPrivateTree
 * answers true.
 */
#include "DataWorkbench/DatasetAnalysisController.h"

#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/ComparisonSummaryView.h"
#include "DataWorkbench/DatasetComparisonPanel.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "Foundation/AppSettings.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"

#include "PrivateAppTreeRerun.h"
#include "TabularValueShorthands.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include "Analysis/TalvikContractDecoder.h"
#include "Tabular/TabularDataset.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// Asks the testing helper about the service executable; when it answers true, every test below
// returns before doing anything.
bool ranAsTheAppOfAPrivateTree()
{
    return testing::ranAsTheAppOfAPrivateTree(QUILLBRAE_SERVICE_EXECUTABLE);
}

class DatasetAnalysisWithTheServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Sleep study");
        context().insert(project);
        // Three rows with one null score; the profile test expects a row count of 3 and the
        // columns age, score and site from this table.
        const TabularDataset table(
            {{"site", TabularType::string}, {"age", TabularType::integer}, {"score", TabularType::double_}},
            {{text("Ghent"), integer(31), real(0.5)},
             {text("Lyon"), integer(40), null},
             {text("Oslo"), integer(52), real(1.5)}},
            {});
        // Stored as an accepted version of the project; its contentHash is what a stored run's
        // scopeHash must equal.
        version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table, {"Sleep", "sleep.csv", DatasetVersionFormat::csv, DatasetOrigin::imported}, project, true,
            context());
    }

    StoreContext& context() { return app.context(); }

    std::shared_ptr<AnalysisRunEntity> storedRun()
    {
        // Replaced on each call, so every call reads the store as it is now; the context is held
        // in the fixture rather than dropped on return.
        reader = app.freshContext();
        const auto runs = reader->fetchAll<AnalysisRunEntity>();
        // The last run that fetchAll returns, or null while no run is stored yet.
        return runs.empty() ? nullptr : runs.back();
    }

    testing::TemporaryAppStore app;
    // The settings file lives in the temporary folder, so anything the view writes to settings
    // stays with the test store.
    QSettings defaults{QString::fromStdString((app.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    std::unique_ptr<StoreContext> reader;
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<DatasetVersionEntity> version;
};

TEST_F(DatasetAnalysisWithTheServiceTest, ProfilesAnAcceptedVersionAndStoresItsContract)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    std::vector<double> shown;
    std::vector<double> persisted;
    // persisted collects the fractions given to the controller's callback; shown collects those of
    // the progress events passed to analyze.
    DatasetAnalysisController controller({}, [&](double fraction) { persisted.push_back(fraction); });
    // Blocks until the analysis task finishes and yields the run it created, which must be the one
    // found in the store.
    const auto run = testing::waitForTask(controller.analyze(
        version, context(), [&](const TalvikProgressEvent& event) { shown.push_back(event.fraction); }));

    const auto saved = storedRun();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id(), run->id());
    // When the status differs, the run's error code, or an empty string, is printed to explain
    // why.
    EXPECT_EQ(saved->status(), "completed") << saved->errorCode().value_or("").toStdString();
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_EQ(saved->scopeHash(), *version->contentHash());
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    // The stored result is the contract as text, decoded here to check its kind, row count and
    // columns.
    const TalvikContract contract = TalvikContractDecoder::decode(saved->resultData()->toStdString());
    EXPECT_EQ(contract.kind(), TalvikContractKind::datasetProfile);
    ASSERT_TRUE(contract.descriptor() && contract.descriptor()->rowCount);
    EXPECT_EQ(*contract.descriptor()->rowCount, 3);
    std::vector<std::string> columns;
    for (const auto& column : contract.columnProfiles())
        columns.push_back(column.name);
    // Sorted so the check does not depend on the order in which the contract lists its column
    // profiles.
    std::ranges::sort(columns);
    EXPECT_EQ(columns, (std::vector<std::string>{"age", "score", "site"}));

    // The service's own progress, in order, each stored value higher than the one before.
    ASSERT_FALSE(shown.empty());
    // Shown events only have to be non-decreasing, so a repeated fraction passes.
    EXPECT_TRUE(std::ranges::is_sorted(shown));
    ASSERT_FALSE(persisted.empty());
    // No neighbouring pair in which the earlier value is greater than or equal to the later one,
    // so the persisted fractions rise strictly, e.g. 0.2, 0.5, 1.0.
    EXPECT_TRUE(std::ranges::adjacent_find(persisted, std::ranges::greater_equal()) == persisted.end());
    EXPECT_EQ(persisted.back(), 1.0);
}

TEST_F(DatasetAnalysisWithTheServiceTest, AProfileStartedFromTheWorkbenchRunsOnAfterThePageHasGone)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    // Made on the heap so it can be deleted straight after the profile starts, while the run is
    // still going.
    auto* view = new ResearchDataWorkbenchView(project, settings, context(), app.store().changeNotifier());
    view->model().profileVersion(version);
    delete view;

    // Polls the store for up to 60 seconds until a run exists whose status is no longer "running".
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto run = storedRun();
            return run && run->status() != "running";
        },
        60'000));
    const auto run = storedRun();
    EXPECT_EQ(run->status(), "completed") << run->errorCode().value_or("").toStdString();
    // The finished run stays linked to the version that was profiled, even though the view that
    // started it is gone.
    EXPECT_EQ(run->datasetVersion()->id(), version->id());
}

TEST_F(DatasetAnalysisWithTheServiceTest, TheWorkbenchComparesTwoVersionsThroughTheServiceAndShowsTheSummary)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    const TabularDataset later(
        {{"site", TabularType::string}, {"age", TabularType::integer}, {"score", TabularType::double_}},
        {{text("Ghent"), integer(33), real(2.5)}, {text("Porto"), integer(47), real(3.5)}}, {});
    // A second accepted version of the same dataset with a different age and score in each row, so
    // there are two versions to compare.
    AcceptedDatasetVersionWriter::persistAcceptedVersion(
        later, {"Sleep", "sleep.csv", DatasetVersionFormat::csv, DatasetOrigin::imported}, project, true, context());
    ResearchDataWorkbenchView view(project, settings, context(), app.store().changeNotifier());
    view.resize(1000, 900);
    // Shown and exposed, with the group expanded, so the comparison panel and its widgets are live
    // on screen.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.group().setExpanded(true);

    ASSERT_EQ(view.acceptedModel().rowCount(), 2);
    // Ticks the compare box of both rows through the model's check-state role, as a click on each
    // box would.
    for (int row = 0; row < 2; ++row)
        view.acceptedModel().setData(view.acceptedModel().index(row, AcceptedVersionsModel::compare), Qt::Checked,
                                     Qt::CheckStateRole);
    DatasetComparisonPanel& panel = view.comparisonPanel();
    // The newer version is named first whichever row was ticked first.
    EXPECT_EQ(panel.readiness().text(), "Ready to compare Sleep v2 with Sleep v1.");
    QTest::mouseClick(&panel.runButton(), Qt::LeftButton);

    // Waits up to 60 seconds for the session to stop comparing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().comparison().isComparing(); }, 60'000));
    ASSERT_EQ(view.alert(), nullptr) << view.alert()->text().toStdString();
    const auto* summary = qobject_cast<ComparisonSummaryView*>(panel.result());
    ASSERT_NE(summary, nullptr);
    const QString caption = summary->caption().text();
    // Only the start and the end of the caption are fixed; the part between the dots is not
    // checked.
    EXPECT_TRUE(caption.startsWith("Sleep v2 compared with Sleep v1 · ")) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(" · Completed")) << caption.toStdString();
    std::vector<std::string> columns;
    for (const auto& row : summary->rows()) {
        columns.push_back(row.column->text().toStdString());
        // Both versions have the same column names and types, so every row reads Compatible.
        EXPECT_EQ(row.schema->text(), "Compatible") << columns.back();
    }
    std::ranges::sort(columns);
    EXPECT_EQ(columns, (std::vector<std::string>{"age", "score", "site"}));
    // At a fraction of 1.0 the floored percent is exactly 100.
    EXPECT_EQ(panel.progressBar().accessibleDescription(), "100 percent");
}

} // namespace
} // namespace quillbrae
