#include "Research/ResearchAnalysisController.h"

#include "PrivateAppTree.h"
#include "Research/DatasetEntity.h"
#include "Research/DatasetVersionEntity.h"
#include "Research/ProjectCitationScope.h"
#include "TemporaryAppStore.h"

#include "Analysis/CitationVisualizationProjection.h"
#include "Analysis/TalvikContractDecoder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillbrae {
namespace {

using testing::acceptedDocument;

// The service serves only the app of its own tree. Outside such a tree, this runs the current test
// again as the app of a private one, checks that it passed there, and gives true: the test has
// nothing more to do in this process.
bool ranAsTheAppOfAPrivateTree()
{
    if (testing::PrivateAppTree::runningAsTheApp())
        return false;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const testing::PrivateAppTree tree(QUILLBRAE_SERVICE_EXECUTABLE);
    EXPECT_EQ(tree.run({std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}), 0);
    return true;
}

class ResearchAnalysisWithTheServiceTest : public ::testing::Test {
protected:
    // Three accepted citations with a spread of facts; a dismissed member and a document outside
    // the project stay out of the analysis.
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        const auto first = acceptedDocument(context(), "Attention in practice");
        first->setExtractedAuthor("Ada Lovelace; Charles Babbage");
        first->setExtractedYear("2019");
        first->setExtractedContainer("Journal of Examples");
        first->setExtractedDOI("10.1000/one");
        first->setEnrichmentSource("crossref");
        const auto second = acceptedDocument(context(), "Counting sheep");
        second->setExtractedYear("2021");
        const auto third = acceptedDocument(context(), "A third look");
        third->setExtractedYear("c. 2020");
        third->setSha256(QString(64, 'b'));
        const auto dismissed = acceptedDocument(context(), "Dismissed");
        dismissed->setExcludedFromLibrary(true);
        acceptedDocument(context(), "Not in the project");
        context().save();
        addAcceptedDocuments({first, second, third}, *project, context());
        context().insert(std::make_shared<ProjectDocumentMembership>(project->id(), dismissed->id()));
        context().save();
        QObject::connect(&controller, &ResearchAnalysisController::progressChanged,
                         [this] { shown.push_back(*controller.progress()); });
    }

    StoreContext& context() { return app.context(); }

    bool settled()
    {
        return QTest::qWaitFor([this] { return !controller.running(); }, 60'000);
    }

    std::shared_ptr<AnalysisRunEntity> analyzeToTheEnd()
    {
        controller.analyze(project, context());
        EXPECT_TRUE(settled());
        return controller.latestRun();
    }

    testing::TemporaryAppStore app;
    ResearchAnalysisController controller; // calls the service of this install tree
    std::shared_ptr<ResearchProject> project;
    std::vector<TalvikProgressEvent> shown;
};

TEST_F(ResearchAnalysisWithTheServiceTest, AnalysesAProjectOfAcceptedCitationsAndStoresItsContract)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    const auto run = analyzeToTheEnd();

    StoreContext reader(app.store());
    ASSERT_EQ(reader.fetchAll<AnalysisRunEntity>().size(), 1u);
    const auto saved = reader.fetchAll<AnalysisRunEntity>()[0];
    EXPECT_EQ(saved->status(), "completed") << saved->errorCode().value_or("").toStdString();
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    EXPECT_EQ(saved->engineVersion(), QString("1.0.0"));
    ASSERT_TRUE(saved->resultData().has_value());
    const TalvikContract contract = TalvikContractDecoder::decode(saved->resultData()->toStdString());
    EXPECT_EQ(contract.kind(), TalvikContractKind::datasetProfile);
    ASSERT_TRUE(contract.descriptor() && contract.descriptor()->rowCount);
    EXPECT_EQ(*contract.descriptor()->rowCount, 3);

    // The service profiled the projection's columns (in an order of its own), the rows the version
    // keeps.
    const auto projection = CitationVisualizationProjection::project(citationScope(*project, context()).records, {});
    std::vector<std::string> expectedColumns;
    for (const auto& column : projection.dataset.columns())
        expectedColumns.push_back(column.name);
    std::vector<std::string> profiledColumns;
    for (const auto& column : contract.columnProfiles())
        profiledColumns.push_back(column.name);
    std::ranges::sort(expectedColumns);
    std::ranges::sort(profiledColumns);
    EXPECT_EQ(profiledColumns, expectedColumns);
    const auto version = saved->datasetVersion();
    EXPECT_EQ(version->versionNumber(), 1);
    EXPECT_EQ(version->recordsData().toStdString(), projection.dataset.talvikRowsJSON({}));
    EXPECT_EQ(version->rowCount(), 3);

    // The start, the service's own progress in order, the completion.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front().phase, "launch");
    EXPECT_EQ(shown.back(), (TalvikProgressEvent{"complete", "complete", 1.0, "Analysis complete"}));
    EXPECT_TRUE(std::ranges::any_of(shown, [](const auto& event) { return event.phase == "profile"; }));
    EXPECT_TRUE(std::ranges::is_sorted(shown, {}, &TalvikProgressEvent::fraction));
    EXPECT_EQ(run->id(), saved->id());
}

TEST_F(ResearchAnalysisWithTheServiceTest, VersionsOneAndThreeGiveFourAndAnUnchangedScopeReusesIt)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    const auto dataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
    context().insert(std::make_shared<DatasetVersionEntity>(dataset, 1, "an earlier scope"));
    context().insert(std::make_shared<DatasetVersionEntity>(dataset, 3, "a later scope"));
    context().save();

    const auto first = analyzeToTheEnd();
    EXPECT_EQ(first->status(), "completed") << first->errorCode().value_or("").toStdString();
    EXPECT_EQ(first->datasetVersion()->versionNumber(), 4);
    EXPECT_EQ(first->datasetVersion()->dataset(), dataset);

    const auto again = analyzeToTheEnd();
    EXPECT_EQ(again->status(), "completed") << again->errorCode().value_or("").toStdString();
    EXPECT_NE(again, first);
    EXPECT_EQ(again->datasetVersion(), first->datasetVersion());
    EXPECT_EQ(again->datasetVersion()->versionNumber(), 4);

    StoreContext reader(app.store());
    EXPECT_EQ(reader.fetchAll<DatasetVersionEntity>().size(), 3u);
    EXPECT_EQ(reader.fetchAll<AnalysisRunEntity>().size(), 2u);
}

TEST_F(ResearchAnalysisWithTheServiceTest, RecoveryLeavesTheLiveRunAlone)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    // A run an earlier launch left going.
    const auto earlierDataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
    const auto stale = std::make_shared<AnalysisRunEntity>(
        std::make_shared<DatasetVersionEntity>(earlierDataset, 1, "an earlier scope"), "an earlier scope");
    stale->markRunning();
    context().insert(stale);
    context().save();

    controller.analyze(project, context());
    const auto live = controller.latestRun();
    ResearchAnalysisController secondPage;
    secondPage.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(stale->status(), "failed");
    EXPECT_EQ(stale->errorCode(), QString("interrupted"));
    EXPECT_EQ(live->status(), "running");

    ASSERT_TRUE(settled());
    EXPECT_EQ(live->status(), "completed") << live->errorCode().value_or("").toStdString();
    controller.recoverInterruptedRuns(*project, context());
    StoreContext reader(app.store());
    for (const auto& run : reader.fetchAll<AnalysisRunEntity>())
        EXPECT_EQ(run->status(), run->id() == live->id() ? "completed" : "failed");
}

} // namespace
} // namespace quillbrae
