/*
 * Runs the research analysis and dataset comparison controllers against the real local service and
 * checks what they store and show. Each test first calls ranAsTheAppOfAPrivateTree and returns
 * when it gives true, so the assertions run only in the child process started inside a private
 * install tree. The analysis fixture seeds a project with three accepted citations, a dismissed
 * member and an outside document. Its tests drive the controller to the end and check the stored
 * run, the decoded contract, dataset version numbering, recovery of stale runs and the project
 * page. The comparison fixture writes two accepted imported versions, compares them and checks the
 * stored run, its progress, its metric summaries and the detail rows.
 */
#include "Research/ResearchAnalysisController.h"

#include "PrivateAppTree.h"
#include "Research/DatasetComparisonController.h"
#include "Research/DatasetComparisonResultModel.h"
#include "Research/ResearchProjectView.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "TabularValueShorthands.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include "Analysis/CitationVisualizationProjection.h"
#include "Analysis/TalvikContractDecoder.h"
#include "Tabular/TabularDataset.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
    // Inside the private tree this process is already the app, so it gives false and the caller
    // goes on with the real test body.
    if (testing::PrivateAppTree::runningAsTheApp())
        return false;
    // The suite and test names build a gtest filter such as
    // "--gtest_filter=ResearchAnalysisWithTheServiceTest.RecoveryLeavesTheLiveRunAlone", so the
    // child process runs only this one test.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const testing::PrivateAppTree tree(QUILLBRAE_SERVICE_EXECUTABLE);
    // A non-zero exit from the child, which any failed expectation there causes, fails the test
    // here in the parent.
    EXPECT_EQ(tree.run({std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}), 0);
    return true;
}

// Holds one temporary store, one controller bound to it and the seeded project, shared by every
// test of this suite.
class ResearchAnalysisWithTheServiceTest : public ::testing::Test {
protected:
    // Three accepted citations with a spread of facts; a dismissed member and a document outside
    // the project stay out of the analysis.
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        // Only the first citation gets authors, a venue, a DOI and an enrichment source; the
        // others get at most a year. This makes each field's presence count known in advance, for
        // example 1 of 3 for authors.
        const auto first = acceptedDocument(context(), "Attention in practice");
        first->setExtractedAuthor("Ada Lovelace; Charles Babbage");
        first->setExtractedYear("2019");
        first->setExtractedContainer("Journal of Examples");
        first->setExtractedDOI("10.1000/one");
        first->setEnrichmentSource("crossref");
        const auto second = acceptedDocument(context(), "Counting sheep");
        second->setExtractedYear("2021");
        const auto third = acceptedDocument(context(), "A third look");
        // This year does not read as a plain year, so only the first two citations count toward
        // the year column.
        third->setExtractedYear("c. 2020");
        third->setSha256(QString(64, 'b'));
        const auto dismissed = acceptedDocument(context(), "Dismissed");
        dismissed->setExcludedFromLibrary(true);
        // Created and saved but never linked to the project, so it must not appear in any result.
        acceptedDocument(context(), "Not in the project");
        context().save();
        addAcceptedDocuments({first, second, third}, *project, context());
        // The dismissed document joins through a bare membership rather than through
        // addAcceptedDocuments.
        context().insert(std::make_shared<ProjectDocumentMembership>(project->id(), dismissed->id()));
        context().save();
        // Copies the controller's progress at each signal, so shown keeps the whole sequence in
        // order rather than only the last state.
        QObject::connect(&controller, &ResearchAnalysisController::progressChanged,
                         [this] { shown.push_back(*controller.progress()); });
    }

    StoreContext& context() { return app.context(); }

    // Processes events while polling, so queued signals and results arrive, for up to 60 seconds;
    // it gives false on timeout.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !controller.running(); }, 60'000);
    }

    std::shared_ptr<AnalysisRunEntity> analyzeToTheEnd()
    {
        // On a timeout the failure is recorded but the function still returns whatever latestRun
        // holds.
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

    // A fresh StoreContext over the same store sees only what was persisted, not the fixture
    // context's in-memory objects.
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
    // The count is 3 because the dismissed member and the outside document are left out.
    EXPECT_EQ(*contract.descriptor()->rowCount, 3);

    // The service profiled the citation records' fields (in an order of its own), while the version
    // keeps the projection's rows for the studio.
    const auto projection = CitationVisualizationProjection::project(citationScope(*project, context()).records, {});
    std::vector<std::string> profiledColumns;
    std::map<std::string, std::int64_t> present;
    for (const auto& column : contract.columnProfiles()) {
        profiledColumns.push_back(column.name);
        // The presence count is count minus nulls; for authors that is 3 - 2 = 1.
        present[column.name] = column.count - column.nullCount;
    }
    // The service reports columns in its own order, so the names are sorted before they are
    // compared with the alphabetical list.
    std::ranges::sort(profiledColumns);
    EXPECT_EQ(profiledColumns,
              (std::vector<std::string>{"authors", "byteCount", "catalogVerified", "category", "contentType",
                                        "duplicateGroup", "duplicateSHA", "enrichmentSource", "id", "identifiers",
                                        "publisher", "title", "venue", "year"}));
    // One of the three has authors, a DOI and a venue; two have a year that reads.
    EXPECT_EQ(present["authors"], 1);
    EXPECT_EQ(present["identifiers"], 1);
    EXPECT_EQ(present["venue"], 1);
    EXPECT_EQ(present["year"], 2);
    const auto version = saved->datasetVersion();
    EXPECT_EQ(version->versionNumber(), 1);
    EXPECT_EQ(version->recordsData().toStdString(), projection.dataset.talvikRowsJSON({}));
    EXPECT_EQ(version->rowCount(), 3);

    // The start, the service's own progress in order, the completion.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front().phase, "launch");
    EXPECT_EQ(shown.back(), (TalvikProgressEvent{"complete", "complete", 1.0, "Analysis complete"}));
    EXPECT_TRUE(std::ranges::any_of(shown, [](const auto& event) { return event.phase == "profile"; }));
    // No event may lower the fraction, though equal fractions may repeat.
    EXPECT_TRUE(std::ranges::is_sorted(shown, {}, &TalvikProgressEvent::fraction));
    // The controller's latest run and the stored run are the same record.
    EXPECT_EQ(run->id(), saved->id());
}

// The dataset already has versions 1 and 3. The new one is numbered 4, one above the highest, and
// not 3, which would be the count plus one.
TEST_F(ResearchAnalysisWithTheServiceTest, VersionsOneAndThreeGiveFourAndAnUnchangedScopeReusesIt)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    // The analysis is expected to attach its version to this existing citations dataset of the
    // project rather than create another.
    const auto dataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
    context().insert(std::make_shared<DatasetVersionEntity>(dataset, 1, "an earlier scope"));
    context().insert(std::make_shared<DatasetVersionEntity>(dataset, 3, "a later scope"));
    context().save();

    const auto first = analyzeToTheEnd();
    EXPECT_EQ(first->status(), "completed") << first->errorCode().value_or("").toStdString();
    EXPECT_EQ(first->datasetVersion()->versionNumber(), 4);
    EXPECT_EQ(first->datasetVersion()->dataset(), dataset);

    // The second analysis of an unchanged scope makes a new run but points it at the version of
    // the first.
    const auto again = analyzeToTheEnd();
    EXPECT_EQ(again->status(), "completed") << again->errorCode().value_or("").toStdString();
    EXPECT_NE(again, first);
    EXPECT_EQ(again->datasetVersion(), first->datasetVersion());
    EXPECT_EQ(again->datasetVersion()->versionNumber(), 4);

    StoreContext reader(app.store());
    // Three versions are stored: 1, 3 and the single 4 shared by both runs.
    EXPECT_EQ(reader.fetchAll<DatasetVersionEntity>().size(), 3u);
    EXPECT_EQ(reader.fetchAll<AnalysisRunEntity>().size(), 2u);
}

TEST_F(ResearchAnalysisWithTheServiceTest, RecoveryLeavesTheLiveRunAlone)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    // A run an earlier launch left going.
    const auto earlierDataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
    // The stale run hangs off a separate dataset object and is marked running, as a launch that
    // never finished would leave it.
    const auto stale = std::make_shared<AnalysisRunEntity>(
        std::make_shared<DatasetVersionEntity>(earlierDataset, 1, "an earlier scope"), "an earlier scope");
    stale->markRunning();
    context().insert(stale);
    context().save();

    // The analysis is started but not awaited, so the live run is still running while recovery
    // happens.
    controller.analyze(project, context());
    const auto live = controller.latestRun();
    // A second controller stands for another page calling recovery on the same project and
    // context.
    ResearchAnalysisController secondPage;
    secondPage.recoverInterruptedRuns(*project, context());
    // Recovery fails only the stale run, with the code "interrupted", and leaves the run the first
    // controller owns untouched.
    EXPECT_EQ(stale->status(), "failed");
    EXPECT_EQ(stale->errorCode(), QString("interrupted"));
    EXPECT_EQ(live->status(), "running");

    ASSERT_TRUE(settled());
    EXPECT_EQ(live->status(), "completed") << live->errorCode().value_or("").toStdString();
    // Recovering again after completion must not touch the completed run.
    controller.recoverInterruptedRuns(*project, context());
    StoreContext reader(app.store());
    // Every run except the live one ends up failed.
    for (const auto& run : reader.fetchAll<AnalysisRunEntity>())
        EXPECT_EQ(run->status(), run->id() == live->id() ? "completed" : "failed");
}

TEST_F(ResearchAnalysisWithTheServiceTest, ThePageShowsTheServicesAnalysis)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    // The workbench, studio and execute callbacks are left empty; only the store and its change
    // notifier are wired.
    ResearchProjectView page(project,
                             {.context = context(),
                              .changes = app.store().changeNotifier(),
                              .makeDataWorkbench = {},
                              .openVisualizationStudio = {},
                              .execute = {}});
    page.show();
    page.analyzeButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.analysis().running(); }, 60'000));
    // A zero wait lets events still queued after running turns false reach the page before its
    // labels are read.
    QTest::qWait(0);

    const auto labels = page.findChildren<QLabel*>();
    const auto shows = [&](const QString& text) {
        return std::ranges::any_of(labels, [&](const QLabel* label) { return label->text() == text; });
    };
    // This label joins the scope size, 3, with the engine name and version reported by the
    // service.
    EXPECT_TRUE(shows("Accepted citation scope · 3 citations · quillbrae-local 1.0.0"));
    EXPECT_TRUE(shows("Completed"));
    // The first two citations share their file content.
    const auto buttons = page.findChildren<QPushButton*>();
    EXPECT_TRUE(std::ranges::any_of(
        buttons, [](const QPushButton* button) { return button->text() == "2 citations in 1 duplicate groups"; }));
    EXPECT_TRUE(std::ranges::any_of(
        buttons, [](const QPushButton* button) { return button->text() == "Visualize Research Body"; }));
    ASSERT_NE(page.table(), nullptr);
    EXPECT_EQ(page.table()->rowCount(), 3);

    // The authors tile counts the one citation with authors, and narrows the table to the two
    // without; each author is a value of its own.
    const auto button = [&](const QString& name) {
        // Tiles and filters are found by accessible name, because their visible text changes with
        // counts.
        for (QPushButton* found : page.findChildren<QPushButton*>())
            if (found->accessibleName() == name)
                return found;
        return static_cast<QPushButton*>(nullptr);
    };
    QPushButton* authors = button("authors completeness");
    ASSERT_NE(authors, nullptr);
    // 1/3 is the one citation with authors out of the three in scope.
    EXPECT_EQ(authors->text(), "1/3\nauthors");
    authors->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.table() && page.table()->rowCount() == 2; }, 5000));
    // Each author is a filter value of its own, so filtering by the second listed author alone
    // still matches the first citation.
    QPushButton* babbage = button("Filter authors by Charles Babbage");
    ASSERT_NE(babbage, nullptr);
    babbage->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.table() && page.table()->rowCount() == 1; }, 5000));
    // After the author filter only the first citation remains, and its title is in the first
    // column.
    EXPECT_EQ(page.table()->item(0, 0)->text(), "Attention in practice");
}

class DatasetComparisonWithTheServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        context().save();
    }

    StoreContext& context() { return app.context(); }

    // Writes an accepted imported CSV version with three typed columns: an integer year, a double
    // score and a string venue.
    std::shared_ptr<DatasetVersionEntity> acceptedVersion(const QString& name, std::vector<TabularRow> rows)
    {
        const std::vector<TabularColumn> columns{
            {"year", TabularType::integer}, {"score", TabularType::double_}, {"venue", TabularType::string}};
        return AcceptedDatasetVersionWriter::persistAcceptedVersion(TabularDataset(columns, std::move(rows), {}),
                                                                    {.name = name,
                                                                     .sourceName = name + ".csv",
                                                                     .format = DatasetVersionFormat::csv,
                                                                     .origin = DatasetOrigin::imported},
                                                                    project, true, context());
    }

    testing::TemporaryAppStore app;
    std::shared_ptr<ResearchProject> project;
};

TEST_F(DatasetComparisonWithTheServiceTest, ComparesTwoAcceptedVersionsAndShowsTheirDifferences)
{
    if (ranAsTheAppOfAPrivateTree())
        return;
    using testing::integer;
    using testing::null;
    using testing::real;
    using testing::text;
    // The left version has two rows, one with a null venue; the right version has one row.
    const auto left = acceptedVersion(
        "Survey 2023", {{integer(2019), real(1000), text("Journal of Examples")}, {integer(2021), real(2000), null}});
    const auto right = acceptedVersion("Survey 2024", {{integer(2020), real(3234.5), text("Examples/Letters")}});
    // nullopt means the pair is accepted for comparison.
    ASSERT_EQ(DatasetComparisonController::selectionIssue({left, right}), std::nullopt);

    DatasetComparisonController controller; // calls the service of this install tree
    std::vector<TalvikProgressEvent> shown;
    // waitForTask blocks until the comparison finishes and gives back its run; each progress event
    // is recorded as it arrives.
    const auto run = testing::waitForTask(
        controller.compare(left, right, context(), [&](const TalvikProgressEvent& event) { shown.push_back(event); }));

    StoreContext reader(app.store());
    ASSERT_EQ(reader.fetchAll<AnalysisRunEntity>().size(), 1u);
    const auto saved = reader.fetchAll<AnalysisRunEntity>()[0];
    EXPECT_EQ(saved->id(), run->id());
    EXPECT_EQ(saved->status(), "completed") << saved->errorCode().value_or("").toStdString();
    EXPECT_EQ(saved->operation(), "compare");
    // The left version is the run's own version, and the right one is kept only by id.
    EXPECT_EQ(saved->datasetVersion()->id(), left->id());
    EXPECT_EQ(saved->comparisonVersionID(), right->id());
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    EXPECT_EQ(saved->engineVersion(), QString("1.0.0"));
    // comparisonRuns finds exactly this run for the project among all the stored runs.
    EXPECT_EQ(comparisonRuns(*project, reader.fetchAll<AnalysisRunEntity>()).size(), 1u);

    // The service's progress, in order and within 0...1.
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(std::ranges::is_sorted(shown, {}, &TalvikProgressEvent::fraction));
    // Every comparison progress event carries the single phase "compare".
    EXPECT_TRUE(std::ranges::all_of(shown, [](const auto& event) { return event.phase == "compare"; }));

    // What the workbench shows of it, as an English locale writes it.
    ASSERT_TRUE(saved->resultData().has_value());
    const DatasetComparisonResultModel model(saved->resultData()->toStdString());
    // Each label is the dataset name plus "v1", since each is the first version of its own
    // dataset.
    EXPECT_EQ(model.leftLabel, "Survey 2023 v1");
    EXPECT_EQ(model.rightLabel, "Survey 2024 v1");
    std::map<std::string, QString> summaries;
    for (const auto& difference : DatasetComparisonResultModel::differences(model.columns))
        summaries[difference.id()] = difference.metricSummary(QLocale("en_US"));
    // Score: the left mean is (1000+2000)/2 = 1500 and the right is 3234.5, a difference of
    // 1734.5, which en_US writes with a grouping comma. Year: the means are 2020 and 2020, a
    // difference of 0. Venue is a string and has no metric, so its summary is empty.
    EXPECT_EQ(summaries,
              (std::map<std::string, QString>{{"score", "mean: 1,734.5"}, {"venue", ""}, {"year", "mean: 0"}}));
    EXPECT_TRUE(model.alerts.empty());

    // Each version's rows as the detail view shows them.
    const auto texts = [](const ComparisonDetailTable& table) {
        // The first line holds the column names and each later line holds one row's cell texts.
        std::vector<std::vector<std::string>> lines{{}};
        for (const QString& name : table.columnNames)
            lines[0].push_back(name.toStdString());
        for (const QStringList& row : table.rows) {
            lines.emplace_back();
            for (const QString& cell : row)
                lines.back().push_back(cell.toStdString());
        }
        return lines;
    };
    using Lines = std::vector<std::vector<std::string>>;
    // Columns come back in name order, not in the year, score, venue order they were written, and
    // the null venue shows as a dash.
    EXPECT_EQ(texts(comparisonDetailRows(*left)),
              (Lines{{"score", "venue", "year"}, {"1000", "Journal of Examples", "2019"}, {"2000", "—", "2021"}}));
    EXPECT_EQ(texts(comparisonDetailRows(*right)),
              (Lines{{"score", "venue", "year"}, {"3234.5", "Examples/Letters", "2020"}}));
}

} // namespace
} // namespace quillbrae
