#include "DataWorkbench/DatasetAnalysisController.h"

#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "Research/AcceptedDatasetVersionWriter.h"
#include "Research/DatasetEntity.h"

#include "PrivateAppTreeRerun.h"
#include "TabularValueShorthands.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include "Analysis/TalvikContractDecoder.h"
#include "Tabular/TabularDataset.h"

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
        const TabularDataset table(
            {{"site", TabularType::string}, {"age", TabularType::integer}, {"score", TabularType::double_}},
            {{text("Ghent"), integer(31), real(0.5)},
             {text("Lyon"), integer(40), null},
             {text("Oslo"), integer(52), real(1.5)}},
            {});
        version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table, {"Sleep", "sleep.csv", DatasetVersionFormat::csv, DatasetOrigin::imported}, project, true,
            context());
    }

    StoreContext& context() { return app.context(); }

    std::shared_ptr<AnalysisRunEntity> storedRun()
    {
        reader = app.freshContext();
        const auto runs = reader->fetchAll<AnalysisRunEntity>();
        return runs.empty() ? nullptr : runs.back();
    }

    testing::TemporaryAppStore app;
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
    DatasetAnalysisController controller({}, [&](double fraction) { persisted.push_back(fraction); });
    const auto run = testing::waitForTask(controller.analyze(
        version, context(), [&](const TalvikProgressEvent& event) { shown.push_back(event.fraction); }));

    const auto saved = storedRun();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id(), run->id());
    EXPECT_EQ(saved->status(), "completed") << saved->errorCode().value_or("").toStdString();
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_EQ(saved->scopeHash(), *version->contentHash());
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    const TalvikContract contract = TalvikContractDecoder::decode(saved->resultData()->toStdString());
    EXPECT_EQ(contract.kind(), TalvikContractKind::datasetProfile);
    ASSERT_TRUE(contract.descriptor() && contract.descriptor()->rowCount);
    EXPECT_EQ(*contract.descriptor()->rowCount, 3);
    std::vector<std::string> columns;
    for (const auto& column : contract.columnProfiles())
        columns.push_back(column.name);
    std::ranges::sort(columns);
    EXPECT_EQ(columns, (std::vector<std::string>{"age", "score", "site"}));

    // The service's own progress, in order, each stored value higher than the one before.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::ranges::is_sorted(shown));
    ASSERT_FALSE(persisted.empty());
    EXPECT_TRUE(std::ranges::adjacent_find(persisted, std::ranges::greater_equal()) == persisted.end());
    EXPECT_EQ(persisted.back(), 1.0);
}

TEST_F(DatasetAnalysisWithTheServiceTest, AProfileStartedFromTheWorkbenchRunsOnAfterThePageHasGone)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    auto* view = new ResearchDataWorkbenchView(project, context(), app.store().changeNotifier());
    view->model().profileVersion(version);
    delete view;

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto run = storedRun();
            return run && run->status() != "running";
        },
        60'000));
    const auto run = storedRun();
    EXPECT_EQ(run->status(), "completed") << run->errorCode().value_or("").toStdString();
    EXPECT_EQ(run->datasetVersion()->id(), version->id());
}

} // namespace
} // namespace quillbrae
