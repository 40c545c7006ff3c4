/*
 * Tests the selection rule and the comparison run of DatasetComparisonController, with a scripted
 * service standing in for the local-analysis service inside a temporary app store. The fixture
 * stores a project and two accepted versions whose columns differ only in order and letter case.
 * It hands the controller the scripted service's executor and collects every progress event shown
 * to the caller. Tests drive the service by reporting fractions and ending the call, wait on the
 * task, and then read the run back through a second context that sees only what was saved.
 * Expectations therefore concern what the store really holds, not the in-memory run.
 */
#include "Research/DatasetComparisonController.h"

#include "Research/LocalAnalysisError.h"
#include "Research/ResearchAnalysisController.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ScriptedComparisonService.h"
#include "Store/ObjectStoreError.h"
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

namespace quillbrae {
namespace {

using ErrorKind = LocalAnalysisError::Kind;
using testing::ScriptedComparisonService;
using Versions = std::vector<std::shared_ptr<DatasetVersionEntity>>;
using testing::integer;
using testing::text;

// Non-finite fractions, which the progress path drops before any clamping: an infinite fraction is
// not turned into 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An accepted version outside any store whose schema data is the given text.
std::shared_ptr<DatasetVersionEntity> versionWithSchema(std::optional<QByteArray> schema,
                                                        std::optional<bool> accepted = true)
{
    // A version without a dataset. The cases below rely on each call giving an entity with its own
    // id, since pairs of two such versions pass the distinctness check.
    auto version = std::make_shared<DatasetVersionEntity>(nullptr, 1, "scope");
    version->setSchemaData(std::move(schema));
    // An absent flag counts as unaccepted, because the rule asks for isAccepted() to be exactly
    // true.
    version->setIsAccepted(accepted);
    return version;
}

TEST(DatasetComparisonSelection, TheRuleTellsWhyAPairCannotBeCompared)
{
    // The sentences are spelled out here rather than taken from the controller, so a change of
    // wording shows up as a failure.
    const QString exactlyTwo = "Choose exactly two accepted dataset versions.";
    const QString distinct = "Choose two distinct dataset versions.";
    const QString accepted = "Only accepted dataset versions can be compared.";
    const QString matching = "Choose datasets with matching column names and compatible types.";
    const QByteArray yearAndTitle = R"([{"name":"Year","type":"integer"},{"name":"Title","type":"string"}])";
    const auto first = versionWithSchema(yearAndTitle);
    // Same columns in another order and in lower case: the rule keys a map by lower-cased name, so
    // order and case drop out and this pair matches the first.
    const auto reordered = versionWithSchema(R"([{"name":"title","type":"string"},{"name":"year","type":"integer"}])");
    const auto unaccepted = versionWithSchema(yearAndTitle, false);
    const auto acceptedByNobody = versionWithSchema(yearAndTitle, std::nullopt);
    // Same names with year typed double: the two maps compare types too, so they differ.
    const auto asDouble = versionWithSchema(R"([{"name":"year","type":"double"},{"name":"title","type":"string"}])");
    const auto extraColumn = versionWithSchema(
        R"([{"name":"year","type":"integer"},{"name":"title","type":"string"},{"name":"venue","type":"string"}])");
    const auto withoutSchema = versionWithSchema(std::nullopt);
    const auto notJSON = versionWithSchema("not JSON");
    const auto notAList = versionWithSchema(R"({"name":"year","type":"integer"})");
    // A type spelled with a capital is not taken as integer, and the pair is refused with the
    // matching sentence.
    const auto unknownType =
        versionWithSchema(R"([{"name":"year","type":"Integer"},{"name":"title","type":"string"}])");
    // "Year" and "year" lower-case to one key, so the second insertion fails and the version has
    // no usable schema.
    const auto twiceNamed = versionWithSchema(
        R"([{"name":"Year","type":"integer"},{"name":"year","type":"integer"},{"name":"title","type":"string"}])");
    const auto precomposed = versionWithSchema(R"([{"name":"caf\u00e9","type":"string"}])");
    const auto decomposed = versionWithSchema(R"([{"name":"CAFE\u0301","type":"string"}])");

    // Each case carries its name so that a failing expectation says which pair it was.
    const struct {
        const char* name;
        Versions versions;
        std::optional<QString> issue;
    } cases[] = {
        {"nothing", {}, exactlyTwo},
        {"one", {first}, exactlyTwo},
        {"three", {first, reordered, asDouble}, exactlyTwo},
        {"the same twice", {first, first}, distinct},
        {"the same twice, unaccepted", {unaccepted, unaccepted}, distinct},
        {"an unaccepted second", {first, unaccepted}, accepted},
        {"a first accepted by nobody", {acceptedByNobody, first}, accepted},
        {"other order and letter case", {first, reordered}, std::nullopt},
        {"integer against double", {first, asDouble}, matching},
        {"an extra column", {first, extraColumn}, matching},
        {"an extra column on the left", {extraColumn, first}, matching},
        {"no schema on the left", {withoutSchema, first}, matching},
        {"no schema on the right", {first, withoutSchema}, matching},
        {"schema data that is not JSON", {first, notJSON}, matching},
        {"schema data that is no list", {first, notAList}, matching},
        {"a type spelled otherwise", {first, unknownType}, matching},
        {"a name given twice in another case", {twiceNamed, twiceNamed}, distinct},
        {"a name given twice", {twiceNamed, versionWithSchema(twiceNamed->schemaData())}, matching},
        {"canonically equivalent names", {precomposed, decomposed}, std::nullopt},
    };
    // The checks run in order (count, distinctness, acceptance, schema), and the first failing one
    // decides the sentence. Thus an unaccepted version given twice gets the distinct sentence, and
    // twiceNamed given twice is refused as the same version before its schema is read. Its schema
    // copied into a second version is refused as not matching, because the rule refuses a pair
    // when either side has no schema map, even if both sides lack one.
    for (const auto& c : cases)
        EXPECT_EQ(DatasetComparisonController::selectionIssue(c.versions), c.issue) << c.name;
}

class DatasetComparisonControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project is stored and saved first, so the versions written below belong to a project
        // already in the store.
        project = std::make_shared<ResearchProject>("Survey");
        context().insert(project);
        context().save();
        // Left has year then title with two rows; right has Title then Year with one row. The pair
        // passes the rule only because of case and order folding.
        left = acceptedVersion("Survey 2023", {{{"year", TabularType::integer}, {"title", TabularType::string}}},
                               {{integer(2019), text("a")}, {integer(2021), text("b")}});
        right = acceptedVersion("Survey 2024", {{{"Title", TabularType::string}, {"Year", TabularType::integer}}},
                                {{text("c"), integer(2020)}});
    }

    // The context compare() inserts the run into and saves, as distinct from `reader`.
    StoreContext& context() { return app.context(); }

    std::shared_ptr<DatasetVersionEntity> acceptedVersion(const QString& name, std::vector<TabularColumn> columns,
                                                          std::vector<TabularRow> rows)
    {
        // The label expectations below read "<name> v1" for versions written this way.
        return AcceptedDatasetVersionWriter::persistAcceptedVersion(
            TabularDataset(std::move(columns), std::move(rows), {}),
            {.name = name,
             .sourceName = name + ".csv",
             .format = DatasetVersionFormat::csv,
             .origin = DatasetOrigin::imported},
            project, true, context());
    }

    QCoro::Task<std::shared_ptr<AnalysisRunEntity>> startComparison(std::stop_token stop = {})
    {
        // Every event handed to the caller is kept in `shown`; the default token can never be
        // stopped.
        return controller.compare(
            left, right, context(), [this](const TalvikProgressEvent& event) { shown.push_back(event); }, stop);
    }

    std::vector<double> shownFractions() const
    {
        std::vector<double> fractions;
        for (const auto& event : shown)
            fractions.push_back(event.fraction);
        return fractions;
    }

    // The one run as it is stored.
    std::shared_ptr<AnalysisRunEntity> storedRun()
    {
        // Gives null unless exactly one run is stored, so an extra saved run fails the callers'
        // ASSERT_NE checks.
        const auto runs = reader.fetchAll<AnalysisRunEntity>();
        return runs.size() == 1 ? runs[0] : nullptr;
    }

    // Runs a comparison whose call ends as the service is set up, and gives the error it threw.
    template <class Error>
    std::optional<Error> failureOfAComparison(std::stop_source* stop = nullptr)
    {
        // The 0.4 is reported and awaited before the call ends, so every failing run has 0.4 as
        // its last progress. That is the value the failure cases check.
        auto task = startComparison(stop ? stop->get_token() : std::stop_token());
        service.report({0.4});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 5000));
        // Stopping the token cancels the call; otherwise the scripted service ends with whatever
        // failure or answer it was set to give.
        if (stop)
            stop->request_stop();
        else
            service.end();
        // An exception of any other type escapes this helper and fails the test; a comparison that
        // succeeds gives nullopt.
        try {
            testing::waitForTask(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }

    testing::TemporaryAppStore app;
    // A second context on the same store, so it holds only what the controller's saves wrote.
    StoreContext reader{app.store()}; // sees only what was saved
    ScriptedComparisonService service;
    // Built with the scripted executor, so no real service is ever reached.
    DatasetComparisonController controller{service.executor()};
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<DatasetVersionEntity> left;
    std::shared_ptr<DatasetVersionEntity> right;
    std::vector<TalvikProgressEvent> shown; // every event handed to the caller, in order
};

TEST_F(DatasetComparisonControllerTest, AComparisonIsSavedRunningThenCompletedWithItsContract)
{
    auto task = startComparison();
    // Asserted before any waiting: the task has already run up to its await of the service, so the
    // call was made and the "running" run was saved.
    ASSERT_EQ(service.calls.size(), 1u);
    const auto& call = service.calls[0];
    EXPECT_EQ(call.leftRecords, left->recordsData().toStdString());
    EXPECT_EQ(call.rightRecords, right->recordsData().toStdString());
    // Named by their datasets and versions, so that two versions of one dataset read apart.
    EXPECT_EQ(call.leftLabel, "Survey 2023 v1");
    EXPECT_EQ(call.rightLabel, "Survey 2024 v1");
    {
        const auto running = storedRun();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->status(), "running");
        EXPECT_EQ(running->operation(), "compare");
        // No event has been reported yet, so the saved progress is still its starting 0.
        EXPECT_EQ(running->progress(), 0);
    } // released, so that the reader loads the run again

    service.end();
    const auto run = testing::waitForTask(std::move(task));
    // No pending changes means the completed run was saved, not just changed in memory.
    EXPECT_FALSE(context().hasChanges());
    const auto saved = storedRun();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id(), run->id());
    EXPECT_EQ(saved->status(), "completed");
    EXPECT_EQ(saved->operation(), "compare");
    EXPECT_EQ(saved->datasetVersion()->id(), left->id());
    EXPECT_EQ(saved->comparisonVersionID(), right->id());
    // The scope key joins both content hashes with a colon, left first.
    EXPECT_EQ(saved->scopeHash(), *left->contentHash() + ":" + *right->contentHash());
    EXPECT_EQ(saved->progress(), 1.0);
    EXPECT_EQ(saved->engineName(), QString("quillbrae-local"));
    EXPECT_EQ(saved->engineVersion(), QString("1.0.0"));
    EXPECT_TRUE(saved->completedAt().has_value());
    EXPECT_FALSE(saved->errorCode().has_value());
    ASSERT_TRUE(saved->resultData().has_value());
    // The stored result must decode to the very contract that LocalDatasetAnalyzer::compare gives
    // for the same rows and labels.
    EXPECT_EQ(TalvikContractDecoder::decode(saved->resultData()->toStdString()),
              LocalDatasetAnalyzer::compare(call.leftRecords, call.rightRecords, "Survey 2023 v1", "Survey 2024 v1",
                                            [](double) {}, {}));
}

TEST_F(DatasetComparisonControllerTest, TheScopeHashAndLabelsStandInForWhatAVersionLacks)
{
    // A version without a content hash is named by its scope hash; an empty one stays as it is.
    left->setContentHash(std::nullopt);
    left->setScopeHash("left scope");
    right->setContentHash(QString());
    // Versions detached from their datasets are labelled by their side.
    left->setDataset(nullptr);
    right->setDataset(nullptr);
    // The edits are saved before comparing, so the run's own saves are the only ones the
    // comparison makes.
    context().save();

    auto task = startComparison();
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].leftLabel, "Dataset A");
    EXPECT_EQ(service.calls[0].rightLabel, "Dataset B");
    service.end();
    EXPECT_EQ(testing::waitForTask(std::move(task))->scopeHash(), "left scope:");
}

TEST_F(DatasetComparisonControllerTest, AnIncompatiblePairIsRefusedBeforeAnythingIsKept)
{
    // Year typed double makes this version fail the schema match; the second pair fails
    // distinctness.
    const auto other = acceptedVersion("Other", {{{"year", TabularType::double_}, {"title", TabularType::string}}},
                                       {{testing::real(2019.5), text("a")}});
    for (const auto& [first, second] : {std::pair{left, other}, std::pair{left, left}}) {
        try {
            testing::waitForTask(controller.compare(first, second, context(), {}));
            ADD_FAILURE() << "an incompatible pair was compared";
        } catch (const DatasetComparisonError& error) {
            EXPECT_EQ(error.kind(), DatasetComparisonError::Kind::incompatibleSelection);
        }
    }
    // Both refusals come from the selection check at the top of perform, before the executor is
    // called or a run is created.
    EXPECT_TRUE(service.calls.empty());
    EXPECT_TRUE(context().fetchAll<AnalysisRunEntity>().empty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(DatasetComparisonControllerTest, AFirstSaveThatFailsLeavesNothingBehind)
{
    // The first save fails; the context rolls back the inserted run, and because that save
    // precedes the executor, the service is never called.
    app.refuseWrites(true);
    EXPECT_THROW(testing::waitForTask(startComparison()), ObjectStoreError);
    app.refuseWrites(false);
    EXPECT_TRUE(service.calls.empty());
    EXPECT_TRUE(context().fetchAll<AnalysisRunEntity>().empty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(DatasetComparisonControllerTest, ProgressReachesTheCallerClampedAndNeverBackwards)
{
    auto task = startComparison();
    const auto run = context().fetchAll<AnalysisRunEntity>().at(0);

    // -0.5 clamps to 0, which is not below the floor of 0 and so is shown (but not stored, as it
    // is no rise). 0.2 is shown and saved. NaN is dropped, giving two events.
    service.report({-0.5, 0.2, kNaN});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 5000));
    // Flushes events still posted to the main thread, so nothing pending is applied after the
    // checks.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownFractions(), (std::vector<double>{0, 0.2}));
    // Only the fraction is rewritten; phase and message pass through as reported.
    EXPECT_EQ(shown.back(), TalvikProgressEvent::progress("compare", 0.2)) << "phase and message unchanged";
    EXPECT_EQ(storedRun()->progress(), 0.2);

    // Infinity is dropped, 1.7 clamps to 1.0, and 0.1 is below the floor of 1.0 and dropped, so
    // only one event is added.
    service.report({kInfinity, 1.7, 0.1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 3; }, 5000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownFractions(), (std::vector<double>{0, 0.2, 1.0}));
    EXPECT_EQ(storedRun()->progress(), 1.0);

    service.end();
    testing::waitForTask(std::move(task));
    // Completion leaves progress at 1 and hands the caller no further event.
    EXPECT_EQ(run->progress(), 1.0);
    EXPECT_EQ(shownFractions(), (std::vector<double>{0, 0.2, 1.0}));
}

TEST_F(DatasetComparisonControllerTest, EventsAfterTheEndOfTheRunAreDropped)
{
    service.failure = ErrorKind::timeout;
    auto task = startComparison();
    // The report callback is kept so it can still be called after the run has ended.
    const auto report = service.calls[0].report;
    service.report({0.3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 5000));
    service.end();
    EXPECT_THROW(testing::waitForTask(std::move(task)), LocalAnalysisError);

    // Progress::end() ran before the failure was handled, so this late 0.9 is neither shown nor
    // stored.
    report(TalvikProgressEvent::progress("compare", 0.9));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownFractions(), (std::vector<double>{0.3}));
    EXPECT_EQ(storedRun()->progress(), 0.3);
    EXPECT_EQ(storedRun()->status(), "failed");
}

TEST_F(DatasetComparisonControllerTest, ARunWithoutAComparisonEndsWithTheErrorsCodeAndItsLastProgress)
{
    struct Case {
        const char* name;
        std::optional<ErrorKind> failure;
        bool profile;
        bool userCancels;
        const char* status;
        const char* errorCode;
    };
    const Case cases[] = {
        {"the service returned a profile", std::nullopt, true, false, "failed", "invalidResult"},
        {"the service timed out", ErrorKind::timeout, false, false, "failed", "timeout"},
        {"the service was unavailable", ErrorKind::unavailable, false, false, "failed", "unavailable"},
        {"the service cancelled", ErrorKind::cancelled, false, false, "cancelled", "cancelled"},
        {"the user cancelled", std::nullopt, false, true, "cancelled", "cancelled"},
    };
    for (const auto& c : cases) {
        service.failure = c.failure;
        // The scripted service answers with a profile contract, which perform rejects as
        // invalidResult.
        service.answersWithAProfile = c.profile;
        shown.clear();
        // A fresh stop source per case, passed on only when the user is the one who cancels.
        std::stop_source stop;
        if (c.profile) {
            const auto error = failureOfAComparison<DatasetComparisonError>();
            ASSERT_TRUE(error.has_value()) << c.name;
            EXPECT_EQ(error->kind(), DatasetComparisonError::Kind::invalidResult) << c.name;
        } else {
            const auto error = failureOfAComparison<LocalAnalysisError>(c.userCancels ? &stop : nullptr);
            ASSERT_TRUE(error.has_value()) << c.name;
            // When the user cancels, the service is given no failure, and the thrown kind is still
            // cancelled.
            EXPECT_EQ(error->kind(), c.failure.value_or(ErrorKind::cancelled)) << c.name;
        }

        // The fixture is not reset between cases, so runs pile up and the last one fetched is this
        // case's.
        const auto run = reader.fetchAll<AnalysisRunEntity>().back(); // the latest, in store order
        EXPECT_EQ(run->status(), c.status) << c.name;
        EXPECT_EQ(run->errorCode(), QString(c.errorCode)) << c.name;
        EXPECT_EQ(run->progress(), 0.4) << c.name;
        EXPECT_TRUE(run->completedAt().has_value()) << c.name;
        EXPECT_FALSE(run->resultData().has_value()) << c.name;
        EXPECT_FALSE(run->engineName().has_value()) << c.name;
        EXPECT_FALSE(context().hasChanges()) << c.name;
    }
}

TEST_F(DatasetComparisonControllerTest, ACompletedRunThatCannotBeSavedIsNeverKeptFailedWithAResult)
{
    // Counts storeFailed emissions; this path must emit none.
    QSignalSpy failures(&controller, &DatasetComparisonController::storeFailed);
    auto task = startComparison();
    const auto run = context().fetchAll<AnalysisRunEntity>().at(0);
    // Writes are refused only after the first save, so it is the save of the completed run that
    // fails. The catch path's own save then fails silently, because the thrown error already
    // reports the store.
    app.refuseWrites(true);
    service.end();
    EXPECT_THROW(testing::waitForTask(std::move(task)), ObjectStoreError);
    app.refuseWrites(false);

    // Both saves were refused and rolled back: the run stands as it was last stored, without a
    // result, and the error thrown is the only report.
    EXPECT_EQ(failures.count(), 0);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(run->status(), "running");
    EXPECT_FALSE(run->resultData().has_value());
    EXPECT_FALSE(run->engineName().has_value());
    EXPECT_EQ(storedRun()->status(), "running");

    // Once nothing carries it out, the project page closes it as interrupted.
    ResearchAnalysisController page;
    // The task has ended and released its live hold, so recovery treats the still-running run as
    // interrupted and closes it.
    page.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(storedRun()->status(), "failed");
    EXPECT_EQ(storedRun()->errorCode(), QString("interrupted"));
    EXPECT_FALSE(storedRun()->resultData().has_value());
}

TEST_F(DatasetComparisonControllerTest, SavesThatFailInTheBackgroundAreAnnounced)
{
    QSignalSpy failures(&controller, &DatasetComparisonController::storeFailed);
    // The service will end with a timeout, so the run ends failed and its end has a save of its
    // own.
    service.failure = ErrorKind::timeout;
    auto task = startComparison();
    const auto run = context().fetchAll<AnalysisRunEntity>().at(0);

    app.refuseWrites(true);
    // 0.5 is shown and raised on the run, but its save fails. The rollback puts the run back to 0,
    // and storeFailed is emitted once.
    service.report({0.5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() == 1; }, 5000));
    app.refuseWrites(false);
    EXPECT_EQ(failures[0][0].toString(), "Quillbrae couldn't save its data store.");
    EXPECT_EQ(run->progress(), 0) << "rolled back to what is stored";

    // What was shown stays the floor.
    service.report({0.3, 0.6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 5000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownFractions(), (std::vector<double>{0.5, 0.6}));
    EXPECT_EQ(storedRun()->progress(), 0.6);

    // The end of a failed run that cannot be saved is announced too: the error thrown is the
    // service's.
    app.refuseWrites(true);
    // The failed run's save is refused, giving a second announcement, while the thrown error stays
    // the service's and the stored run stays "running".
    service.end();
    EXPECT_THROW(testing::waitForTask(std::move(task)), LocalAnalysisError);
    app.refuseWrites(false);
    EXPECT_EQ(failures.count(), 2);
    EXPECT_EQ(storedRun()->status(), "running");
}

TEST_F(DatasetComparisonControllerTest, ARunGoesOnToItsEndWhenItsControllerIsReleased)
{
    auto released = std::make_unique<DatasetComparisonController>(service.executor());
    // perform holds the controller only through a QPointer, so destroying it mid-run does not stop
    // the run from completing and being saved.
    auto task = released->compare(left, right, context(), {});
    service.report({0.5});
    released.reset();
    service.end();
    const auto run = testing::waitForTask(std::move(task));
    EXPECT_EQ(run->status(), "completed");
    EXPECT_EQ(storedRun()->status(), "completed");
}

TEST_F(DatasetComparisonControllerTest, RecoveryLeavesALiveComparisonAlone)
{
    auto task = startComparison();
    ResearchAnalysisController page;
    // While the task is awaiting the service, its live hold keeps recovery from closing the run.
    page.recoverInterruptedRuns(*project, context());
    EXPECT_EQ(storedRun()->status(), "running");
    service.end();
    EXPECT_EQ(testing::waitForTask(std::move(task))->status(), "completed");
}

TEST_F(DatasetComparisonControllerTest, AProjectsComparisonsAreListedNewestFirst)
{
    const QDateTime morning(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    const auto runOf = [&](const std::shared_ptr<DatasetVersionEntity>& version, const QString& operation,
                           int minutes) {
        auto run = std::make_shared<AnalysisRunEntity>(version, "scope");
        run->setOperation(operation);
        run->setCreatedAt(morning.addSecs(60 * minutes));
        context().insert(run);
        return run;
    };
    // Only runs with operation compare whose version's dataset is in this project count. Earlier
    // (minute 1) and later (minute 3) qualify; the profile run, the run without a version, the
    // other project's run and the detached version's run are all left out, and later comes first.
    const auto earlier = runOf(left, AnalysisOperation::compare, 1);
    const auto later = runOf(right, AnalysisOperation::compare, 3);
    runOf(left, AnalysisOperation::profile, 5);
    runOf(nullptr, AnalysisOperation::compare, 6);
    const auto otherProject = std::make_shared<ResearchProject>("Other");
    runOf(std::make_shared<DatasetVersionEntity>(
              std::make_shared<DatasetEntity>(otherProject, "Other", DatasetOrigin::imported), 1, "s"),
          AnalysisOperation::compare, 7);
    const auto detached = std::make_shared<DatasetVersionEntity>(nullptr, 1, "s");
    runOf(detached, AnalysisOperation::compare, 8);
    context().save();

    EXPECT_EQ(comparisonRuns(*project, context().fetchAll<AnalysisRunEntity>()),
              (std::vector<std::shared_ptr<AnalysisRunEntity>>{later, earlier}));
}

} // namespace
} // namespace quillbrae
