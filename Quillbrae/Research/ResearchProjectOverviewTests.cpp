/*
 * Tests the overview counts, the choice of citation profile runs and the drill-down's fallbacks
 * against a temporary app store. The fixture saves two projects: the one under test and a second
 * owner whose objects must never count. Helpers insert dataset versions, analysis runs and study
 * candidates straight into the store context. Each test adds objects, saves, and compares the
 * results with expected counts or run and document lists.
 */
#include "Research/ResearchProjectOverview.h"

#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "TemporaryAppStore.h"

#include "Analysis/LocalDatasetAnalyzer.h"

#include <gtest/gtest.h>

#include <array>

namespace quillbrae {
namespace {

using testing::acceptedDocument;

// Fixed base time for runs; run() adds whole minutes to it, so the tests set creation order
// explicitly.
const QDateTime kMorning = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

// The seven counts in the summary's order: citations, study candidates, datasets, analyses,
// visualizations, failed analyses, analyses under way.
using Counts = std::array<std::size_t, 7>;

// Packs the seven fields in the order of Counts, so a whole overview compares in one EXPECT_EQ.
Counts counts(const ResearchProjectOverview& overview)
{
    return {overview.citationCount,       overview.studyCandidateCount, overview.datasetCount,
            overview.analysisCount,       overview.visualizationCount,  overview.failedAnalysisCount,
            overview.runningAnalysisCount};
}

class ResearchProjectOverviewTest : public ::testing::Test {
protected:
    // Both projects are saved before each test, so every test has a second owner whose objects
    // must leave the first project's counts alone.
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        other = std::make_shared<ResearchProject>("Other");
        context().insert(project);
        context().insert(other);
        context().save();
    }

    StoreContext& context() { return app.context(); }

    // Each call makes a fresh dataset owned by owner, so no two versions share a dataset; format
    // and accepted take nullopt to test the unset cases.
    std::shared_ptr<DatasetVersionEntity> version(const std::shared_ptr<ResearchProject>& owner,
                                                  std::optional<QString> format, std::optional<bool> accepted)
    {
        const auto dataset = std::make_shared<DatasetEntity>(owner, "Data", DatasetOrigin::imported);
        auto made = std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
        made->setFormat(std::move(format));
        made->setIsAccepted(accepted);
        context().insert(made);
        return made;
    }

    // A run's time is kMorning plus minutes, so minutes 5 gives 09:05 UTC; the operation defaults
    // to profile.
    std::shared_ptr<AnalysisRunEntity> run(const std::shared_ptr<DatasetVersionEntity>& of, const QString& status,
                                           const QString& operation = AnalysisOperation::profile, int minutes = 0)
    {
        auto made = std::make_shared<AnalysisRunEntity>(of, "scope");
        made->setStatus(status);
        made->setOperation(operation);
        made->setCreatedAt(kMorning.addSecs(60 * minutes));
        context().insert(made);
        return made;
    }

    // Only owner, state and current vary; the other constructor arguments are the same for every
    // candidate.
    std::shared_ptr<StudyArtifactCandidateEntity> candidate(const std::shared_ptr<ResearchProject>& owner,
                                                            const QString& state, bool current)
    {
        auto made = std::make_shared<StudyArtifactCandidateEntity>("identity", owner, QUuid::createUuid(), "source", 1,
                                                                   "figure", std::nullopt, 1, "x", "v", "d", "Figure 1",
                                                                   "A figure", 0.9, "caption-pattern-v2", std::nullopt);
        made->setState(state);
        made->setIsCurrent(current);
        context().insert(made);
        return made;
    }

    testing::TemporaryAppStore app;
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<ResearchProject> other;
};

// Objects of the other project alone must leave all seven counts at zero.
TEST_F(ResearchProjectOverviewTest, AnEmptyProjectCountsNothing)
{
    // Another project's objects do not count for this one.
    version(other, DatasetVersionFormat::csv, true);
    candidate(other, StudyArtifactCandidateState::pending, true);
    context().insert(std::make_shared<VisualizationSpecEntity>(other, "Chart", QByteArray("{}")));
    context().save();

    EXPECT_EQ(counts(ResearchProjectOverview(*project, context())), (Counts{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ResearchProjectOverviewTest, CountsWhatBelongsToTheProject)
{
    const auto first = acceptedDocument(context(), "First");
    const auto second = acceptedDocument(context(), "Second");
    const auto dismissed = acceptedDocument(context(), "Dismissed");
    acceptedDocument(context(), "Not a member");
    context().save();
    // Three documents join the project. Not a member is accepted but never added, and Dismissed is
    // then excluded from the library, which takes it out of the citation count, leaving 2.
    addAcceptedDocuments({first, second, dismissed}, *project, context());
    dismissed->setExcludedFromLibrary(true);

    // One accepted import counts; an unaccepted one, one accepted by nobody and the citation
    // version do not; a version without a format counts.
    const auto imported = version(project, DatasetVersionFormat::csv, true);
    version(project, DatasetVersionFormat::json, false);
    version(project, DatasetVersionFormat::json, std::nullopt);
    const auto citations = version(project, DatasetVersionFormat::citationRecords, true);
    version(project, std::nullopt, true);

    // Current candidates in every state; a superseded one does not count.
    candidate(project, StudyArtifactCandidateState::pending, true);
    candidate(project, StudyArtifactCandidateState::accepted, true);
    candidate(project, StudyArtifactCandidateState::rejected, true);
    candidate(project, StudyArtifactCandidateState::pending, false);

    context().insert(std::make_shared<VisualizationSpecEntity>(project, "Chart", QByteArray("{}")));
    context().insert(std::make_shared<VisualizationSpecEntity>(nullptr, "Orphan", QByteArray("{}")));

    // One citation run per status: failed and cancelled make the failed count 2, running and
    // pending make the running count 2, and completed adds only to the total.
    for (const QString status : {"completed", "failed", "cancelled", "running", "pending"})
        run(citations, status);
    run(imported, AnalysisRunStatus::completed, AnalysisOperation::compare);
    // An unknown status counts in analysisCount only.
    run(imported, "a status of a later version");
    // A run whose version has been detached from its dataset, and one without a version, belong to
    // no project.
    const auto detached = version(project, DatasetVersionFormat::csv, true);
    run(detached, AnalysisRunStatus::failed);
    detached->setDataset(nullptr);
    run(nullptr, AnalysisRunStatus::running);
    context().save();

    // Traced: citations 2 (First, Second); candidates 3 current; datasets 2 (accepted csv and
    // formatless, the detached csv having no dataset); runs 5 citation plus 2 imported make 7; one
    // visualization, the orphan excluded; failed 2; running 2.
    EXPECT_EQ(counts(ResearchProjectOverview(*project, context())), (Counts{2, 3, 2, 7, 1, 2, 2}));

    const auto snapshot = ResearchProjectOverview::snapshot(*project, context());
    ASSERT_EQ(snapshot.runs.size(), 7u);
    // Store order, not time order: every run here shares kMorning, and the completed citation run
    // was inserted first.
    EXPECT_EQ(snapshot.runs[0]->status(), "completed") << "in store order";
    EXPECT_EQ(snapshot.runs[4]->status(), "pending");
}

TEST_F(ResearchProjectOverviewTest, ProfileRunsAreTheProjectsCitationProfilesNewestFirst)
{
    const auto citations = version(project, DatasetVersionFormat::citationRecords, true);
    const auto earlier = run(citations, AnalysisRunStatus::completed, AnalysisOperation::profile, 0);
    const auto later = run(citations, AnalysisRunStatus::failed, AnalysisOperation::profile, 5);
    const auto comparison = run(citations, AnalysisRunStatus::completed, AnalysisOperation::compare, 9);
    run(version(other, DatasetVersionFormat::citationRecords, true), AnalysisRunStatus::completed,
        AnalysisOperation::profile, 7);
    // A table's own profiles, newer than any, belong with their versions, not with the citations.
    run(version(project, DatasetVersionFormat::csv, true), AnalysisRunStatus::running, AnalysisOperation::profile, 11);
    run(version(project, std::nullopt, true), AnalysisRunStatus::completed, AnalysisOperation::profile, 12);
    context().save();

    const auto runs = context().fetchAll<AnalysisRunEntity>();
    // Only this project's two citation profile runs remain. The compare run, the other project's
    // run and the csv and formatless profiles are dropped, even though some are newer. later
    // (09:05) comes before earlier (09:00).
    EXPECT_EQ(profileRuns(*project, runs), (std::vector<std::shared_ptr<AnalysisRunEntity>>{later, earlier}));
    // The total still counts every operation: three citation runs plus the csv and formatless
    // profiles make 5, and the other project's run is left out.
    EXPECT_EQ(ResearchProjectOverview(*project, context()).analysisCount, 5u);
}

TEST_F(ResearchProjectOverviewTest, TheDrillDownFiltersThroughTheNewestProfileResultOnly)
{
    // Each document is accepted in the store and given an extracted author for the distribution to
    // match.
    const auto make = [&](const QString& title, const QString& author) {
        auto document = acceptedDocument(context(), title);
        document->setExtractedAuthor(author);
        return document;
    };
    const std::vector<std::shared_ptr<DocumentEntity>> documents{make("First", "Ada Lovelace"),
                                                                 make("Second", "Grace Hopper")};
    const auto citations = version(project, DatasetVersionFormat::citationRecords, true);
    const auto completed = run(citations, AnalysisRunStatus::completed);
    // A real profile result whose authors column holds one author, made by the local analyzer and
    // stored as canonical JSON.
    completed->setResultData(QByteArray::fromStdString(
        LocalDatasetAnalyzer::profile(R"([{"authors":"Ada Lovelace"}])", "citations.json", [](double) {}, {})
            .canonicalJSON()));
    const auto failed = run(citations, AnalysisRunStatus::failed);
    const auto unreadable = run(citations, AnalysisRunStatus::completed);
    // An empty JSON object is a stored result that cannot be built into a model.
    unreadable->setResultData(QByteArray("{}"));
    context().save();
    const std::optional<ResearchResultModel::Selection> byAda = ResearchResultModel::Distribution{"authors", "ada"};

    // The front run decides: completed comes first, so only the first document passes the author
    // filter.
    EXPECT_EQ(drillDownDocuments(documents, {completed, failed}, byAda),
              (std::vector<std::shared_ptr<DocumentEntity>>{documents[0]}));
    // No selection leaves the documents whole, even with a readable result.
    EXPECT_EQ(drillDownDocuments(documents, {completed}, std::nullopt), documents);
    EXPECT_EQ(drillDownDocuments(documents, {}, byAda), documents) << "no runs";
    // With failed or unreadable in front, the readable completed run behind it is ignored.
    EXPECT_EQ(drillDownDocuments(documents, {failed, completed}, byAda), documents) << "the newest has no result";
    EXPECT_EQ(drillDownDocuments(documents, {unreadable, completed}, byAda), documents) << "the newest is unreadable";
}

} // namespace
} // namespace quillbrae
