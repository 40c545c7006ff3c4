/*
 * Checks what ResearchAnalysisController stores, sends and publishes, using a scripted service and
 * a temporary store. ScriptedService gives the controller an executor whose calls wait on a
 * QPromise until the test ends them. An ended call answers with the real analyzer's profile or
 * throws the chosen LocalAnalysisError, and a stop request finishes the promise, so cancellation
 * ends the call. The fixture builds a project with two accepted documents, records every published
 * fraction, and reads saved state through a second context that sees only what reached the store.
 * RecoveryTest adds helpers that plant open and ended runs for recoverInterruptedRuns.
 */
#include "Research/ResearchAnalysisController.h"

#include "Research/CitationAnalysisRows.h"
#include "Research/LocalAnalysisError.h"
#include "Research/ResearchResultModel.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/ObjectStoreError.h"
#include "TemporaryAppStore.h"

#include "Analysis/CitationVisualizationProjection.h"
#include "Analysis/LocalDatasetAnalyzer.h"
#include "Analysis/TalvikContractDecoder.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <thread>

namespace quillbrae {
namespace {

using testing::acceptedDocument;
using ErrorKind = LocalAnalysisError::Kind;

// The service, scripted: each call is recorded and waits until the test ends it. An ended call
// answers with the real analyzer's contract for the rows it got, or fails as the test says; a
// stopped call ends as cancelled soon after, as the client's does.
class ScriptedService {
public:
    // One recorded call: the rows sent, the progress handler the controller gave it, and the
    // promise whose finish ends it.
    struct Call {
        std::string rows;
        ResearchAnalysisController::ProgressHandler report;
        std::shared_ptr<QPromise<void>> end;
    };

    // Captures this, so the service must outlive every controller using the executor; the fixture
    // declares service before controller, so it is destroyed after it.
    ResearchAnalysisController::Executor executor()
    {
        return [this](std::string rows, ResearchAnalysisController::ProgressHandler report, std::stop_token stop) {
            return answer(this, std::move(rows), std::move(report), std::move(stop));
        };
    }

    // Ends the latest call.
    void end() { calls.back().end->finish(); }

    // Reports the fractions of the latest call from a thread of its own, as the client's worker
    // would, one after the other.
    void report(std::vector<double> fractions)
    {
        // The handler is copied out so the thread never touches calls. Joining means every event
        // has been posted to the main thread, but not yet handled, which is why tests wait with
        // qWaitFor.
        std::thread worker([report = calls.back().report, fractions] {
            for (const double fraction : fractions)
                report(TalvikProgressEvent::progress("profile", fraction));
        });
        worker.join();
    }

    std::vector<Call> calls;
    // Read only once the call has ended or been stopped, so a test may set it before or after
    // analyze.
    std::optional<ErrorKind> failure; // what an ended or stopped call fails with; none answers

private:
    static QCoro::Task<TalvikContract> answer(ScriptedService* service, std::string rows,
                                              ResearchAnalysisController::ProgressHandler report, std::stop_token stop)
    {
        // start() puts the promise in its running state, so its future stays unfinished until
        // finish() is called.
        auto end = std::make_shared<QPromise<void>>();
        end->start();
        QFuture<void> ended = end->future();
        // The rows are copied into the record; the local copy is what gets profiled below.
        service->calls.push_back({rows, std::move(report), end});
        // The stop_callback finishes the promise as soon as stop is requested. It lives in this
        // frame, so it is unregistered when the coroutine ends.
        std::stop_callback cancel(stop, [end] { end->finish(); });
        co_await ended;
        // A scripted failure wins over cancellation. That is how a user cancellation of a call
        // that then timed out ends with status cancelled but error code timeout.
        if (service->failure)
            throw LocalAnalysisError(*service->failure);
        if (stop.stop_requested())
            throw LocalAnalysisError(ErrorKind::cancelled);
        // The answer is the real local profile of exactly the rows received, so tests can compare
        // a stored result with a fresh profile.
        co_return LocalDatasetAnalyzer::profile(rows, "citations.json", [](double) {}, {});
    }
};

class ResearchAnalysisControllerTest : public ::testing::Test {
protected:
    // The two documents are saved first, then addAcceptedDocuments links them to the project as
    // its citation scope.
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        first = acceptedDocument(context(), "First");
        second = acceptedDocument(context(), "Second");
        context().save();
        addAcceptedDocuments({first, second}, *project, context());
        // Every progressChanged appends the fraction then shown, so shown lists each publication
        // in order, from the launch 0 to the completion 1.0.
        QObject::connect(&controller, &ResearchAnalysisController::progressChanged,
                         [this] { shown.push_back(controller.progress()->fraction); });
    }

    StoreContext& context() { return app.context(); }

    // Waits until the controller's run has ended.
    bool settled()
    {
        // Processes events for up to 5 seconds until running() turns false.
        return QTest::qWaitFor([this] { return !controller.running(); }, 5000);
    }

    // Starts a run and ends its call at once; the run completes unless service.failure is set.
    std::shared_ptr<AnalysisRunEntity> analyzeToTheEnd()
    {
        controller.analyze(project, context());
        service.end();
        EXPECT_TRUE(settled());
        return controller.latestRun();
    }

    template <class T>
    std::vector<std::shared_ptr<T>> stored()
    {
        return reader.fetchAll<T>();
    }

    testing::TemporaryAppStore app;
    // A second context on the same store: reading through it shows a change was saved, not merely
    // pending in context().
    StoreContext reader{app.store()}; // sees only what was saved
    ScriptedService service;
    ResearchAnalysisController controller{service.executor()};
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<DocumentEntity> first;
    std::shared_ptr<DocumentEntity> second;
    std::vector<double> shown; // every fraction published, in order
};

// The project's only document is excluded from the library, so it has no accepted citation and
// analyze throws before inserting anything.
TEST_F(ResearchAnalysisControllerTest, AProjectWithoutAcceptedCitationsIsRefusedAndNothingIsMade)
{
    const auto empty = std::make_shared<ResearchProject>("Empty");
    context().insert(empty);
    const auto dismissed = acceptedDocument(context(), "Dismissed");
    context().insert(std::make_shared<ProjectDocumentMembership>(empty->id(), dismissed->id()));
    dismissed->setExcludedFromLibrary(true);
    context().save();

    try {
        controller.analyze(empty, context());
        ADD_FAILURE() << "an empty project was analysed";
    } catch (const ResearchAnalysisError& error) {
        EXPECT_EQ(error.kind(), ResearchAnalysisError::Kind::emptyProject);
        EXPECT_EQ(error.description(), "Add at least one accepted citation before analyzing.");
        EXPECT_STREQ(error.what(), "ResearchAnalysisError.emptyProject");
    }
    // No pending change, no dataset, no run and no service call: the refusal left no trace.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(context().fetchAll<DatasetEntity>().empty());
    EXPECT_TRUE(context().fetchAll<AnalysisRunEntity>().empty());
    EXPECT_TRUE(service.calls.empty());
    EXPECT_FALSE(controller.running());
    EXPECT_EQ(controller.latestRun(), nullptr);
}

TEST_F(ResearchAnalysisControllerTest, TheFirstAnalysisStoresTheScopeAsVersionOneAndSendsItsRows)
{
    std::vector<std::string> announced;
    QObject::connect(&controller, &ResearchAnalysisController::latestRunChanged, [&] { announced.push_back("run"); });
    QObject::connect(&controller, &ResearchAnalysisController::progressChanged,
                     [&] { announced.push_back("progress"); });
    QObject::connect(&controller, &ResearchAnalysisController::runningChanged, [&] { announced.push_back("running"); });

    // analyze returns with the call under way but not ended, so everything read below comes from
    // the start's save.
    controller.analyze(project, context());

    const CitationAnalysisScope scope = citationScope(*project, context());
    const auto projection = CitationVisualizationProjection::project(scope.records, {});
    ASSERT_EQ(stored<DatasetEntity>().size(), 1u);
    const auto dataset = stored<DatasetEntity>()[0];
    EXPECT_EQ(dataset->name(), "Survey");
    EXPECT_EQ(dataset->origin(), DatasetOrigin::citations);
    EXPECT_EQ(dataset->project()->id(), project->id());
    ASSERT_EQ(stored<DatasetVersionEntity>().size(), 1u);
    const auto version = stored<DatasetVersionEntity>()[0];
    EXPECT_EQ(version->versionNumber(), 1);
    EXPECT_EQ(version->dataset(), dataset);
    EXPECT_EQ(version->scopeHash().toStdString(), scope.scopeHash);
    EXPECT_EQ(version->format(), DatasetVersionFormat::citationRecords);
    EXPECT_EQ(version->isAccepted(), true);
    EXPECT_EQ(version->sourceName(), QString("accepted-citations.json"));
    EXPECT_EQ(version->contentHash(), QString::fromStdString(projection.contentHash));
    // Two accepted documents give two rows.
    EXPECT_EQ(version->rowCount(), 2);
    // The version keeps the projection's table, which the studio charts; the service is sent the
    // scope's records, whose columns are the citation fields the page drills into.
    EXPECT_EQ(version->recordsData().toStdString(), projection.dataset.talvikRowsJSON({}));
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].rows, citationAnalysisRowsJSON(scope.records));
    // The schema lists the projection's columns, starting with title and then year.
    EXPECT_TRUE(version->schemaData()->startsWith(R"([{"name":"title","type":"string"},{"name":"year",)"));

    // The run is saved as running, never as pending.
    ASSERT_EQ(stored<AnalysisRunEntity>().size(), 1u);
    const auto run = stored<AnalysisRunEntity>()[0];
    // A run is stored as running from the start; no pending state ever reaches the store.
    EXPECT_EQ(run->status(), "running");
    EXPECT_EQ(run->operation(), "profile");
    EXPECT_EQ(run->progress(), 0);
    EXPECT_EQ(run->scopeHash().toStdString(), scope.scopeHash);
    EXPECT_EQ(run->datasetVersion(), version);

    // The announcements follow analyze's order: the run first, then the launch progress, then
    // running.
    EXPECT_EQ(announced, (std::vector<std::string>{"run", "progress", "running"}));
    EXPECT_EQ(controller.latestRun()->id(), run->id());
    EXPECT_EQ(*controller.progress(), (TalvikProgressEvent{"progress", "launch", 0, "Starting analysis"}));
    EXPECT_TRUE(controller.running());
    // The start's save left nothing pending in the context.
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ResearchAnalysisControllerTest, ACompletedRunKeepsTheContractAndTheEngine)
{
    const auto run = analyzeToTheEnd();
    ASSERT_NE(run, nullptr);
    const std::string rows = service.calls[0].rows;

    const auto saved = stored<AnalysisRunEntity>().at(0);
    EXPECT_EQ(saved->status(), "completed");
    // A completed run is stored at progress 1.0 even though no progress was reported during the
    // call.
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    EXPECT_EQ(saved->engineVersion(), QString("1.0.0"));
    EXPECT_TRUE(saved->completedAt().has_value());
    EXPECT_FALSE(saved->errorCode().has_value());
    const TalvikContract contract = TalvikContractDecoder::decode(saved->resultData()->toStdString());
    // The stored result decodes to the same contract that a fresh profile of the sent rows gives.
    EXPECT_EQ(contract, LocalDatasetAnalyzer::profile(rows, "citations.json", [](double) {}, {}));

    EXPECT_EQ(*controller.progress(), (TalvikProgressEvent{"complete", "complete", 1.0, "Analysis complete"}));
    EXPECT_FALSE(controller.running());
    EXPECT_EQ(controller.latestRun(), run);
}

// What the project page reads of the profile follows the citations themselves: a citation without
// authors or identifiers counts as missing them, and the authors and identifiers of each citation
// are values of their own to drill into.
TEST_F(ResearchAnalysisControllerTest, TheProfileCountsEachCitationFieldAndItsValues)
{
    // first has two authors, a DOI and a PMID; second has one author; the third document added
    // below has none of them.
    first->setExtractedAuthor("Ada Lovelace; Charles Babbage");
    first->setExtractedDOI("10.1000/one");
    first->setExtractedPMID("123");
    second->setExtractedAuthor("Ada Lovelace");
    const auto third = acceptedDocument(context(), "Third");
    context().save();
    addAcceptedDocuments({third}, *project, context());

    const auto run = analyzeToTheEnd();
    ASSERT_EQ(run->status(), "completed") << run->errorCode().value_or("").toStdString();
    const ResearchResultModel result(run->resultData()->toStdString());
    std::map<QString, std::pair<std::int64_t, std::int64_t>> completeness;
    for (const ResearchCompleteness& item : result.completeness)
        completeness[item.name] = {item.presentCount, item.totalCount};

    struct Field {
        const char* name;
        std::int64_t present;
    };
    using Counts = std::pair<std::int64_t, std::int64_t>; // present, total
    // Of three citations, two have authors, one has identifiers, none has a year and all three
    // have a title.
    for (const Field& field : {Field{"authors", 2}, Field{"identifiers", 1}, Field{"year", 0}, Field{"title", 3}})
        EXPECT_EQ(completeness[field.name], Counts(field.present, 3)) << field.name;
    EXPECT_FALSE(completeness.contains("authorCount"));
    EXPECT_TRUE(ResearchResultModel::isDrillableField("authors"));

    // The most frequent author first; each value is one a document holds.
    EXPECT_EQ(result.distributions.at("authors"), (QStringList{"Ada Lovelace", "Charles Babbage"}));
    // first's DOI and PMID count as two separate identifier values.
    EXPECT_EQ(result.distributions.at("identifiers"), (QStringList{"10.1000/one", "123"}));
    const auto scope = acceptedDocuments(*project, context());
    // Only the third document lacks authors.
    const auto missing = ResearchResultModel::documents(scope, ResearchResultModel::Missing{"authors"});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], third);
    EXPECT_EQ(ResearchResultModel::documents(scope, ResearchResultModel::Distribution{"authors", "Charles Babbage"}),
              (std::vector<std::shared_ptr<DocumentEntity>>{first}));
}

TEST_F(ResearchAnalysisControllerTest, AnUnchangedScopeReusesItsVersionAndANewScopeTakesTheNextNumber)
{
    const auto firstRun = analyzeToTheEnd();
    const auto versionOne = firstRun->datasetVersion();
    // A later renaming of the project does not reach its dataset.
    project->setName("Renamed");
    context().save();

    // Same scope again: a new run, but on the existing version 1.
    const auto again = analyzeToTheEnd();
    EXPECT_NE(again, firstRun);
    EXPECT_EQ(again->datasetVersion(), versionOne);
    EXPECT_EQ(versionOne->versionNumber(), 1);

    const auto third = acceptedDocument(context(), "Third");
    context().save();
    addAcceptedDocuments({third}, *project, context());
    // The third document changes the scope hash, so version 2 is made with three rows.
    const auto grown = analyzeToTheEnd();
    EXPECT_EQ(grown->datasetVersion()->versionNumber(), 2);
    EXPECT_EQ(grown->datasetVersion()->rowCount(), 3);

    // Back to the documents and facts of version 1: its version again, not a third.
    removeDocument(third->id(), *project, context());
    // Removing the third document brings back the first scope hash, so version 1 is reused.
    const auto back = analyzeToTheEnd();
    EXPECT_EQ(back->datasetVersion(), versionOne);

    // In all: one dataset still under its first name, two versions and four runs.
    EXPECT_EQ(stored<DatasetEntity>().size(), 1u);
    EXPECT_EQ(stored<DatasetEntity>()[0]->name(), "Survey");
    EXPECT_EQ(stored<DatasetVersionEntity>().size(), 2u);
    EXPECT_EQ(stored<AnalysisRunEntity>().size(), 4u);
}

TEST_F(ResearchAnalysisControllerTest, TheNextVersionFollowsTheHighestNumberNotTheCount)
{
    // Versions 1 and 3 of this project's citation dataset, plus versions 7 and 9 of datasets that
    // must not count; the new version is 4, not 3.
    const auto dataset = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::citations);
    const auto one = std::make_shared<DatasetVersionEntity>(dataset, 1, "earlier scope");
    const auto three = std::make_shared<DatasetVersionEntity>(dataset, 3, "later scope");
    three->setFormat(DatasetVersionFormat::csv); // numbers of every format count
    // Neither another project's citation dataset nor this project's imports take part.
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto foreign = std::make_shared<DatasetEntity>(other, "Other", DatasetOrigin::citations);
    const auto imported = std::make_shared<DatasetEntity>(project, "Survey", DatasetOrigin::imported);
    for (const auto& object : std::initializer_list<std::shared_ptr<PersistentObject>>{
             imported, dataset, one, three, std::make_shared<DatasetVersionEntity>(foreign, 7, "foreign"),
             std::make_shared<DatasetVersionEntity>(imported, 9, "imported")})
        context().insert(object);
    // Everything is saved before the run, so analyze finds these through its fetches.
    context().save();

    const auto run = analyzeToTheEnd();
    EXPECT_EQ(run->datasetVersion()->dataset(), dataset);
    EXPECT_EQ(run->datasetVersion()->versionNumber(), 4);
}

TEST_F(ResearchAnalysisControllerTest, ProgressIsShownAndStoredOnlyUpwardsAndWithinZeroToOne)
{
    controller.analyze(project, context());
    const auto run = controller.latestRun();

    // 0.1 lies below the shown 0.2 and is dropped, so shown gains 0.2 and 0.5, and the saved
    // progress is 0.5.
    service.report({0.2, 0.1, 0.5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.back() == 0.5; }, 5000));
    EXPECT_EQ(shown, (std::vector<double>{0, 0.2, 0.5}));
    EXPECT_EQ(stored<AnalysisRunEntity>().at(0)->progress(), 0.5);

    // NaN and -1 fail the floor test; 1.5 passes and is clamped to 1.0.
    service.report({std::numeric_limits<double>::quiet_NaN(), -1, 1.5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.back() == 1.0; }, 5000));
    EXPECT_EQ(shown, (std::vector<double>{0, 0.2, 0.5, 1.0}));
    EXPECT_EQ(run->progress(), 1.0);
    EXPECT_EQ(controller.progress()->phase, "profile");

    service.end();
    ASSERT_TRUE(settled());
    // The completion event publishes 1.0 once more.
    EXPECT_EQ(shown, (std::vector<double>{0, 0.2, 0.5, 1.0, 1.0}));
}

TEST_F(ResearchAnalysisControllerTest, ALateEventOfAnEarlierRunIsDropped)
{
    // An earlier run that failed at 0.2, so that a late 0.9 of it would look like progress.
    service.failure = ErrorKind::timeout;
    controller.analyze(project, context());
    const auto earlier = controller.latestRun();
    // The first call's handler is kept, to send events after its run has ended.
    const auto lateReport = service.calls[0].report;
    service.report({0.2});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.back() == 0.2; }, 5000));
    service.end();
    ASSERT_TRUE(settled());

    // Between runs nothing is going, so nothing is shown.
    lateReport(TalvikProgressEvent::progress("profile", 0.7));
    // Delivers the posted handler call now, and applyProgress drops it because nothing is running.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown.back(), 0.2);

    service.failure.reset();
    controller.analyze(project, context());
    const auto later = controller.latestRun();
    ASSERT_NE(later, earlier);
    // The late 0.9 arrives while the later run is going, but its handler is bound to the earlier
    // run, so it is dropped. shown gains only the launch 0 and then 0.3.
    lateReport(TalvikProgressEvent::progress("profile", 0.9));
    service.report({0.3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.back() == 0.3; }, 5000));
    EXPECT_EQ(shown, (std::vector<double>{0, 0.2, 0, 0.3}));
    EXPECT_EQ(later->progress(), 0.3);
    // The late events changed neither run's progress.
    EXPECT_EQ(earlier->progress(), 0.2);
    service.end();
    EXPECT_TRUE(settled());
}

TEST_F(ResearchAnalysisControllerTest, ARunThatGetsNoContractEndsWithTheErrorsCodeAndItsLastProgress)
{
    struct Case {
        const char* name;
        std::optional<ErrorKind> failure;
        bool userCancels;
        const char* status;
        const char* errorCode;
    };
    // Each case gives the failure and whether the user cancels, with the status and error code the
    // run must end with.
    const Case cases[] = {
        {"the service timed out", ErrorKind::timeout, false, "failed", "timeout"},
        {"the result was unreadable", ErrorKind::invalidResult, false, "failed", "invalidResult"},
        {"the service cancelled", ErrorKind::cancelled, false, "cancelled", "cancelled"},
        {"the user cancelled", std::nullopt, true, "cancelled", "cancelled"},
        // A cancelled run is cancelled, whatever error its call ended with.
        {"the user cancelled a call that then timed out", ErrorKind::timeout, true, "cancelled", "timeout"},
    };
    for (const auto& c : cases) {
        service.failure = c.failure;
        controller.analyze(project, context());
        const auto run = controller.latestRun();
        service.report({0.4});
        // Waits until 0.4 has been applied to the run, so the end comes after that progress.
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->progress() == 0.4; }, 5000)) << c.name;
        // Cancelling finishes the call through its stop callback; otherwise the test ends it, and
        // the chosen failure decides the outcome.
        if (c.userCancels)
            controller.cancel();
        else
            service.end();
        ASSERT_TRUE(settled()) << c.name;

        EXPECT_EQ(run->status(), c.status) << c.name;
        EXPECT_EQ(run->errorCode(), QString(c.errorCode)) << c.name;
        // A run that ends without a contract keeps the progress it reached, and no completion
        // event replaces the shown 0.4.
        EXPECT_EQ(run->progress(), 0.4) << c.name;
        EXPECT_TRUE(run->completedAt().has_value()) << c.name;
        EXPECT_FALSE(run->resultData().has_value()) << c.name;
        EXPECT_FALSE(run->engineName().has_value()) << c.name;
        EXPECT_EQ(controller.progress()->fraction, 0.4) << c.name;
        // The run's end was saved, leaving nothing pending.
        EXPECT_FALSE(context().hasChanges()) << c.name;
    }
}

TEST_F(ResearchAnalysisControllerTest, OneAnalysisAtATime)
{
    controller.analyze(project, context());
    const auto run = controller.latestRun();
    // The second analyze returns quietly: no second service call, no new run, no new stored row.
    EXPECT_NO_THROW(controller.analyze(project, context()));
    EXPECT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(controller.latestRun(), run);
    EXPECT_EQ(stored<AnalysisRunEntity>().size(), 1u);
    service.end();
    EXPECT_TRUE(settled());
}

TEST_F(ResearchAnalysisControllerTest, AStartWhoseSaveFailsLeavesNothingBehind)
{
    // With writes refused, analyze's single save throws; the rollback leaves no dataset, version
    // or run, and no call is started.
    app.refuseWrites(true);
    EXPECT_THROW(controller.analyze(project, context()), ObjectStoreError);
    app.refuseWrites(false);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(context().fetchAll<DatasetEntity>().empty());
    EXPECT_TRUE(context().fetchAll<DatasetVersionEntity>().empty());
    EXPECT_TRUE(context().fetchAll<AnalysisRunEntity>().empty());
    EXPECT_TRUE(service.calls.empty());
    EXPECT_FALSE(controller.running());
    EXPECT_EQ(controller.latestRun(), nullptr);
}

TEST_F(ResearchAnalysisControllerTest, AFailedSaveAtTheEndIsRolledBackAnnouncedAndLaterRecovered)
{
    QSignalSpy failures(&controller, &ResearchAnalysisController::storeFailed);
    controller.analyze(project, context());
    const auto run = controller.latestRun();
    // Writes are refused only for the end's save, after the start has been saved.
    app.refuseWrites(true);
    service.end();
    ASSERT_TRUE(settled());
    app.refuseWrites(false);

    ASSERT_EQ(failures.count(), 1);
    // The sentence storeFailed carries when a write is refused.
    EXPECT_EQ(failures[0][0].toString(), "Quillbrae couldn't save its data store.");
    EXPECT_FALSE(context().hasChanges());
    // The rollback put the run back to its saved running state, so finished published no
    // completion and the shown progress stays at the launch event.
    EXPECT_EQ(run->status(), "running") << "the run as it is stored";
    EXPECT_EQ(controller.progress()->phase, "launch");

    // No task holds the run any more, so recovery closes it as interrupted.
    controller.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(stored<AnalysisRunEntity>().at(0)->status(), "failed");
    EXPECT_EQ(stored<AnalysisRunEntity>().at(0)->errorCode(), QString("interrupted"));
}

TEST_F(ResearchAnalysisControllerTest, AProgressSaveThatFailsNeverTurnsTheShownProgressBack)
{
    QSignalSpy failures(&controller, &ResearchAnalysisController::storeFailed);
    controller.analyze(project, context());
    const auto run = controller.latestRun();
    app.refuseWrites(true);
    // 0.5 is shown, but its save fails and rolls the run's progress back to 0.
    service.report({0.5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() == 1; }, 5000));
    app.refuseWrites(false);
    EXPECT_EQ(run->progress(), 0) << "the run as it is stored";

    // 0.3 is dropped because it is below the shown 0.5, even though the stored value is 0; 0.6 is
    // shown and saved.
    service.report({0.3, 0.6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.back() == 0.6; }, 5000));
    EXPECT_EQ(shown, (std::vector<double>{0, 0.5, 0.6}));
    EXPECT_EQ(stored<AnalysisRunEntity>().at(0)->progress(), 0.6);
    service.end();
    EXPECT_TRUE(settled());
}

TEST_F(ResearchAnalysisControllerTest, ARunGoesOnToItsEndWhenItsControllerIsReleased)
{
    auto released = std::make_unique<ResearchAnalysisController>(service.executor());
    released->analyze(project, context());
    const auto run = released->latestRun();
    service.report({0.5});
    // The controller is released while the call still waits; perform holds it only weakly and
    // carries on.
    released.reset();
    service.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->status() != "running"; }, 5000));
    // The run's end was saved even though no controller was left to announce anything.
    EXPECT_EQ(stored<AnalysisRunEntity>().at(0)->status(), "completed");
}

class RecoveryTest : public ResearchAnalysisControllerTest {
protected:
    std::shared_ptr<AnalysisRunEntity> runIn(const std::shared_ptr<DatasetVersionEntity>& version,
                                             const QString& status)
    {
        // Inserted but not saved; each test saves once after planting all its runs.
        auto run = std::make_shared<AnalysisRunEntity>(version, "scope");
        run->setStatus(status);
        context().insert(run);
        return run;
    }

    std::shared_ptr<DatasetVersionEntity> versionOf(const std::shared_ptr<ResearchProject>& owner)
    {
        // Each call makes a new citation dataset and version for the owner; neither is inserted
        // here.
        const auto dataset = std::make_shared<DatasetEntity>(owner, owner->name(), DatasetOrigin::citations);
        return std::make_shared<DatasetVersionEntity>(dataset, 1, "scope");
    }
};

TEST_F(RecoveryTest, ClosesTheProjectsOpenRunsOnly)
{
    const auto version = versionOf(project);
    const auto other = std::make_shared<ResearchProject>("Other");
    const auto pending = runIn(version, "pending");
    const auto running = runIn(version, "running");
    const auto comparison = runIn(version, "running");
    // The operation plays no part: a running compare run is closed too.
    comparison->setOperation("compare");
    const std::shared_ptr<AnalysisRunEntity> ended[] = {runIn(version, "completed"), runIn(version, "failed"),
                                                        runIn(version, "cancelled")};
    // Runs of another project, runs without a version, and runs whose dataset has lost its project
    // do not belong here and stay running.
    const auto ofAnotherProject = runIn(versionOf(other), "running");
    const auto withoutVersion = runIn(nullptr, "running");
    const auto withoutProject = runIn(versionOf(project), "running");
    withoutProject->datasetVersion()->dataset()->setProject(nullptr);
    context().save();

    const QDateTime before = QDateTime::currentDateTimeUtc();
    controller.recoverInterruptedRuns(*project, context());
    // Recovery saved its changes itself.
    EXPECT_FALSE(context().hasChanges());
    for (const auto& run : {pending, running, comparison}) {
        EXPECT_EQ(run->status(), "failed");
        EXPECT_EQ(run->errorCode(), QString("interrupted"));
        // completedAt is set to the time of recovery.
        EXPECT_GE(run->completedAt(), before);
    }
    for (const auto& run : ended) {
        EXPECT_FALSE(run->errorCode().has_value()) << run->status().toStdString();
        // Runs that had already ended are left untouched.
        EXPECT_FALSE(run->completedAt().has_value()) << run->status().toStdString();
    }
    for (const auto& run : {ofAnotherProject, withoutVersion, withoutProject})
        EXPECT_EQ(run->status(), "running");
}

TEST_F(RecoveryTest, LeavesALiveRunAloneWhicheverPageAsks)
{
    const auto stale = runIn(versionOf(project), "running");
    context().save();
    // The live run is held in LiveAnalysisRuns from analyze until its task ends.
    controller.analyze(project, context());
    const auto live = controller.latestRun();

    // The page whose run is in flight recovers nothing.
    controller.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(stale->status(), "running");
    EXPECT_EQ(live->status(), "running");

    // A second page on the same project closes the stale run, not the live one.
    ResearchAnalysisController secondPage(service.executor());
    // secondPage has no run of its own, so it recovers, skipping the run that another controller
    // holds live.
    secondPage.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(stale->status(), "failed");
    EXPECT_EQ(live->status(), "running");

    service.end();
    ASSERT_TRUE(settled());
    EXPECT_EQ(live->status(), "completed");
    // Once completed, the run is no longer open, so a further recovery leaves it as it is.
    secondPage.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(live->status(), "completed");
}

} // namespace
} // namespace quillbrae
