/*
 * Tests DatasetAnalysisController against a scripted analysis service and a temporary store. Each
 * test starts an analysis, then steers the service (reports progress, ends it, makes it fail, or
 * refuses writes to the store) and checks the run two ways: in the working context, and as saved,
 * through a fresh context. SetUp stores a project and an accepted version. The fixture's
 * controller uses the service's executor and records each persisted fraction in `persisted`, and
 * analyze() records each shown fraction in `shown`. waitForTask drives a task to its result or its
 * exception, while shownReaches waits on posted progress.
 */
#include "DataWorkbench/DatasetAnalysisController.h"

#include "DataWorkbench/DatasetAnalysisError.h"
#include "Research/LiveAnalysisRuns.h"
#include "Research/LocalAnalysisError.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "Store/ObjectStoreError.h"

#include "ScriptedAnalysisService.h"
#include "TabularValueShorthands.h"
#include "TaskWaiting.h"
#include "TemporaryAppStore.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Analysis/TalvikContractDecoder.h"
#include "Tabular/TabularDataset.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace quillbrae {
namespace {

using ErrorKind = LocalAnalysisError::Kind;
using testing::integer;
using testing::text;

// The controller drops any fraction that is not finite, which is why this value never shows up in
// `shown`.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class DatasetAnalysisControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_shared<ResearchProject>("Sleep study");
        context().insert(project);
        // Two columns and two rows, written as an accepted version that has a content hash.
        const TabularDataset table({{"site", TabularType::string}, {"age", TabularType::integer}},
                                   {{text("Ghent"), integer(31)}, {text("Lyon"), integer(40)}}, {});
        version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
            table, {"Sleep", "sleep.csv", DatasetVersionFormat::csv, DatasetOrigin::imported}, project, true,
            context());
    }

    StoreContext& context() { return app.context(); }

    QCoro::Task<std::shared_ptr<AnalysisRunEntity>> analyze(std::stop_token stopToken = {})
    {
        // Every event's fraction goes into `shown`; with the default token the analysis is never
        // stopped.
        return controller.analyze(
            version, context(), [this](const TalvikProgressEvent& event) { shown.push_back(event.fraction); },
            std::move(stopToken));
    }

    // The run of the analysis in flight, as this context holds it.
    std::shared_ptr<AnalysisRunEntity> onlyRun()
    {
        const auto runs = context().fetchAll<AnalysisRunEntity>();
        // Flags any count other than one, and gives null when there is no run.
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? nullptr : runs[0];
    }

    // The runs as saved, seen through a context of their own.
    std::vector<std::shared_ptr<AnalysisRunEntity>> storedRuns()
    {
        // A fresh context each time, so only what was saved is seen.
        reader = app.freshContext();
        return reader->fetchAll<AnalysisRunEntity>();
    }

    bool shownReaches(double fraction)
    {
        // Exact comparison is fine here because clamping produces exactly 0.0 or 1.0; waiting
        // processes events, and that is what delivers the posted progress.
        return QTest::qWaitFor([&] { return !shown.empty() && shown.back() == fraction; }, 5000);
    }

    testing::TemporaryAppStore app;
    std::unique_ptr<StoreContext> reader;
    // The service expects the single input label that the controller sends.
    testing::ScriptedAnalysisService service{"dataset.json"};
    std::vector<double> shown; // every fraction given to onProgress, in order
    std::vector<double> persisted; // every fraction given to didPersistProgress, in order
    DatasetAnalysisController controller{service.executor(),
                                         [this](double fraction) { persisted.push_back(fraction); }};
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<DatasetVersionEntity> version;
};

TEST_F(DatasetAnalysisControllerTest, AVersionThatIsNotAcceptedIsRefusedAndNoRunIsMade)
{
    // Both false and absent count as not accepted, since analyze requires isAccepted() to be
    // exactly true.
    for (const std::optional<bool> accepted : {std::optional<bool>(false), std::optional<bool>()}) {
        version->setIsAccepted(accepted);
        context().save();
        try {
            testing::waitForTask(analyze());
            ADD_FAILURE() << "a version that is not accepted was profiled";
        } catch (const DatasetAnalysisError& error) {
            EXPECT_EQ(error.kind(), DatasetAnalysisError::Kind::unacceptedVersion);
            EXPECT_STREQ(error.what(), "DatasetAnalysisError.unacceptedVersion");
        }
        EXPECT_TRUE(context().fetchAll<AnalysisRunEntity>().empty());
        EXPECT_FALSE(context().hasChanges());
        // The refusal comes before any run is inserted or the service is asked.
        EXPECT_TRUE(service.calls.empty());
    }
}

TEST_F(DatasetAnalysisControllerTest, TheRunIsStoredRunningBeforeTheServiceIsAskedAndKeepsTheContractAtTheEnd)
{
    // analyze saves the run and calls the service before it first suspends, so both can be checked
    // right away.
    auto analysis = analyze();

    const auto stored = storedRuns();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->status(), "running");
    EXPECT_EQ(stored[0]->operation(), "profile");
    EXPECT_EQ(stored[0]->progress(), 0);
    // A version with a content hash is scoped by that hash.
    EXPECT_EQ(stored[0]->scopeHash(), *version->contentHash());
    EXPECT_EQ(stored[0]->datasetVersion()->id(), version->id());
    EXPECT_FALSE(stored[0]->completedAt().has_value());
    // The service is sent the version's records, exactly as stored.
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].rows, version->recordsData().toStdString());
    const auto run = onlyRun();
    // While the analysis is in flight the run is held live; the hold is released once the task
    // ends.
    EXPECT_TRUE(LiveAnalysisRuns::contains(run->id())) << "a project page must not close the run as interrupted";

    service.end();
    EXPECT_EQ(testing::waitForTask(std::move(analysis)), run);
    EXPECT_FALSE(LiveAnalysisRuns::contains(run->id()));
    const auto saved = storedRuns().at(0);
    EXPECT_EQ(saved->status(), "completed");
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_TRUE(saved->completedAt().has_value());
    EXPECT_FALSE(saved->errorCode().has_value());
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    EXPECT_EQ(saved->engineVersion(), QString("1.0.0"));
    // The stored result matches profiling the same rows directly.
    EXPECT_EQ(TalvikContractDecoder::decode(saved->resultData()->toStdString()),
              LocalDatasetAnalyzer::profile(service.calls[0].rows, "dataset.json", [](double) {}, {}));
}

TEST_F(DatasetAnalysisControllerTest, AVersionWithoutAContentHashIsScopedByItsScopeHash)
{
    // An absent content hash and an empty one both fall back to the scope hash; each loop
    // iteration makes a new run.
    for (const std::optional<QString>& contentHash : {std::optional<QString>(), std::optional<QString>("")}) {
        version->setContentHash(contentHash);
        version->setScopeHash("scope of the version");
        context().save();
        auto analysis = analyze();
        service.end();
        const auto run = testing::waitForTask(std::move(analysis));
        EXPECT_EQ(run->scopeHash(), "scope of the version") << contentHash.has_value();
    }
}

TEST_F(DatasetAnalysisControllerTest, ProgressIsShownClampedAndStoredOnlyWhenItRises)
{
    auto analysis = analyze();
    const auto run = onlyRun();

    // Only rises are saved: 0.2 is saved, 0.1 is shown but not saved because it is below 0.2, and
    // 0.5 is saved.
    service.report({0.2, 0.1, 0.5});
    ASSERT_TRUE(shownReaches(0.5));
    EXPECT_EQ(shown, (std::vector<double>{0.2, 0.1, 0.5}));
    EXPECT_EQ(persisted, (std::vector<double>{0.2, 0.5}));
    EXPECT_EQ(storedRuns().at(0)->progress(), 0.5);

    // A fraction that is not a number is dropped entirely; the others are clamped to 0...1.
    service.report({kNaN, -0.3, 1.7});
    ASSERT_TRUE(shownReaches(1.0));
    EXPECT_EQ(shown, (std::vector<double>{0.2, 0.1, 0.5, 0.0, 1.0}));
    EXPECT_EQ(persisted, (std::vector<double>{0.2, 0.5, 1.0}));
    EXPECT_EQ(run->progress(), 1.0);

    // Completion does not announce 1.0 again.
    service.end();
    testing::waitForTask(std::move(analysis));
    EXPECT_EQ(persisted, (std::vector<double>{0.2, 0.5, 1.0}));
}

TEST_F(DatasetAnalysisControllerTest, CompletionBelowOneAnnouncesOneOnce)
{
    auto analysis = analyze();
    // Completing at 0.5 makes the controller report 1.0 to the persist callback; onProgress still
    // sees only the service's own events.
    service.report({0.5});
    ASSERT_TRUE(shownReaches(0.5));
    service.end();
    testing::waitForTask(std::move(analysis));
    EXPECT_EQ(persisted, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(shown, (std::vector<double>{0.5}));
}

// Reports from a thread of its own and returns at once: the reports are still on their way to the
// main thread when the analysis returns.
QCoro::Task<TalvikContract> reportThenAnswer(std::string rows, DatasetAnalysisController::ProgressHandler report,
                                             std::stop_token)
{
    // The thread is joined before co_return, so both reports are already posted when the analysis
    // returns; the controller applies them before it finishes.
    std::thread([report] {
        report(TalvikProgressEvent::progress("profile", 0.3));
        report(TalvikProgressEvent::progress("profile", 0.6));
    }).join();
    co_return LocalDatasetAnalyzer::profile(rows, "dataset.json", [](double) {}, {});
}

TEST_F(DatasetAnalysisControllerTest, EveryReportMadeBeforeTheAnalysisReturnedIsAppliedFirstAndLaterOnesAreDropped)
{
    DatasetAnalysisController::ProgressHandler kept;
    DatasetAnalysisController quick(
        [&kept](std::string rows, DatasetAnalysisController::ProgressHandler report, std::stop_token stopToken) {
            // The handler is kept past the analysis so a late report can be sent after the stream
            // has finished.
            kept = report;
            return reportThenAnswer(std::move(rows), std::move(report), std::move(stopToken));
        },
        [this](double fraction) { persisted.push_back(fraction); });

    const auto run = testing::waitForTask(quick.analyze(
        version, context(), [this](const TalvikProgressEvent& event) { shown.push_back(event.fraction); }));
    EXPECT_EQ(run->status(), "completed");
    EXPECT_EQ(shown, (std::vector<double>{0.3, 0.6}));
    EXPECT_EQ(persisted, (std::vector<double>{0.3, 0.6, 1.0}));

    // Posted and delivered, but dropped because the stream has finished: nothing new is shown, and
    // the stored progress stays 1.0.
    kept(TalvikProgressEvent::progress("profile", 0.9));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, (std::vector<double>{0.3, 0.6}));
    EXPECT_EQ(storedRuns().at(0)->progress(), 1.0);
}

TEST_F(DatasetAnalysisControllerTest, ARunWithoutAContractEndsWithTheErrorsCodeAndItsLastProgress)
{
    struct Case {
        const char* name;
        std::optional<ErrorKind> failure;
        bool userStops;
        const char* status;
        const char* errorCode;
    };
    const Case cases[] = {
        {"the service timed out", ErrorKind::timeout, false, "failed", "timeout"},
        {"the result was unreadable", ErrorKind::invalidResult, false, "failed", "invalidResult"},
        {"the service cancelled", ErrorKind::cancelled, false, "cancelled", "cancelled"},
        {"the awaiting task was cancelled", std::nullopt, true, "cancelled", "cancelled"},
        // A cancelled run is cancelled, whatever error its call ended with.
        {"the task was cancelled and the call then timed out", ErrorKind::timeout, true, "cancelled", "timeout"},
    };
    for (const auto& c : cases) {
        service.failure = c.failure;
        std::stop_source stop;
        auto analysis = analyze(stop.get_token());
        // back() because runs from earlier iterations are still in the context.
        const auto run = context().fetchAll<AnalysisRunEntity>().back();
        service.report({0.4});
        ASSERT_TRUE(shownReaches(0.4)) << c.name;
        if (c.userStops)
            stop.request_stop();
        else
            service.end();
        try {
            testing::waitForTask(std::move(analysis));
            ADD_FAILURE() << c.name << ": the analysis did not fail";
        } catch (const LocalAnalysisError& error) {
            // With no scripted failure, stopping the token produces a cancelled error.
            EXPECT_EQ(error.kind(), c.failure.value_or(ErrorKind::cancelled)) << c.name;
        }

        EXPECT_EQ(run->status(), c.status) << c.name;
        EXPECT_EQ(run->errorCode(), QString(c.errorCode)) << c.name;
        // The ended run keeps the last progress that was saved, 0.4.
        EXPECT_EQ(run->progress(), 0.4) << c.name;
        EXPECT_TRUE(run->completedAt().has_value()) << c.name;
        EXPECT_FALSE(run->resultData().has_value()) << c.name;
        EXPECT_FALSE(run->engineName().has_value()) << c.name;
        // No pending changes means the ended run was saved.
        EXPECT_FALSE(context().hasChanges()) << c.name << ": the end was saved";
        EXPECT_FALSE(LiveAnalysisRuns::contains(run->id())) << c.name;
    }
}

TEST_F(DatasetAnalysisControllerTest, ARunThatCannotBeSavedIsNotLeftBehind)
{
    // The very first save fails, so the store's error is thrown, the context is rolled back, and
    // the service is never called.
    app.refuseWrites(true);
    EXPECT_THROW(testing::waitForTask(analyze()), ObjectStoreError);
    app.refuseWrites(false);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(context().fetchAll<AnalysisRunEntity>().empty());
    EXPECT_TRUE(service.calls.empty());
}

TEST_F(DatasetAnalysisControllerTest, AProgressThatCannotBeSavedFailsTheRunOnceTheAnalysisReturns)
{
    auto analysis = analyze();
    const auto run = onlyRun();
    app.refuseWrites(true);
    service.report({0.4});
    // onProgress is called before the save is tried, so 0.4 is shown even though saving it fails.
    ASSERT_TRUE(shownReaches(0.4));
    app.refuseWrites(false);
    // The consumer has ended: nothing after the failed save is applied.
    service.report({0.6});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, (std::vector<double>{0.4}));

    service.end();
    // The analysis itself succeeded, so the progress save failure is what gets thrown; the run's
    // stored progress is 0 because the failed save was rolled back.
    EXPECT_THROW(testing::waitForTask(std::move(analysis)), ObjectStoreError);
    EXPECT_TRUE(persisted.empty());
    const auto saved = storedRuns().at(0);
    EXPECT_EQ(saved->status(), "failed");
    EXPECT_EQ(saved->errorCode(), QString("ObjectStoreError.databaseFailure"));
    EXPECT_EQ(saved->progress(), 0) << "the failed save was rolled back";
    EXPECT_FALSE(saved->resultData().has_value());
    EXPECT_EQ(run->status(), "failed");
}

TEST_F(DatasetAnalysisControllerTest, AnEndThatCannotBeSavedIsAnnouncedAndTheRunStaysAsLastSaved)
{
    struct Case {
        const char* name;
        std::optional<ErrorKind> failure;
    };
    // In the timeout case the analysis's error is thrown; in the completed case saving the
    // completed run fails and the store's error is thrown. In both cases saving the ended run also
    // fails and is announced.
    for (const Case& c : {Case{"the analysis timed out", ErrorKind::timeout}, Case{"the analysis completed", {}}}) {
        // A new spy for each case, so every case counts only its own announcement.
        QSignalSpy announced(&controller, &DatasetAnalysisController::storeFailed);
        service.failure = c.failure;
        auto analysis = analyze();
        const auto run = context().fetchAll<AnalysisRunEntity>().back();
        app.refuseWrites(true);
        service.end();
        if (c.failure)
            EXPECT_THROW(testing::waitForTask(std::move(analysis)), LocalAnalysisError) << c.name;
        else
            EXPECT_THROW(testing::waitForTask(std::move(analysis)), ObjectStoreError) << c.name;
        app.refuseWrites(false);

        ASSERT_EQ(announced.size(), 1) << c.name;
        EXPECT_TRUE(announced[0][0].toString().startsWith("Quillbrae couldn't save its data store")) << c.name;
        EXPECT_FALSE(context().hasChanges()) << c.name;
        // Both saves of the end failed, so the store still holds the run as "running".
        EXPECT_EQ(storedRuns().back()->status(), "running") << c.name;
        // No task carries it any more: the project page closes it as interrupted when shown.
        EXPECT_FALSE(LiveAnalysisRuns::contains(run->id())) << c.name;
    }
}

TEST_F(DatasetAnalysisControllerTest, TheAnalysisRunsOnWhenItsControllerGoes)
{
    // No persist callback is given; the analysis keeps its own copy of the executor.
    auto owned = std::make_unique<DatasetAnalysisController>(service.executor());
    auto analysis = owned->analyze(version, context());
    // The controller is destroyed while the analysis is in flight; any store-failure announcement
    // is then skipped because the controller is held through a QPointer.
    owned.reset();
    service.report({0.5});
    service.end();
    const auto run = testing::waitForTask(std::move(analysis));
    EXPECT_EQ(run->status(), "completed");
    EXPECT_EQ(storedRuns().at(0)->status(), "completed");
}

} // namespace
} // namespace quillbrae
