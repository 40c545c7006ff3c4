/*
 * Checks the state machine of an analysis run. A run starts pending as a profile run and moves to
 * running by markRunning or markRunningComparison. It ends completed, cancelled or failed, and
 * only from running. The helpers build each run on a throwaway dataset version, and runIn forces
 * any status so each transition can be tried from every starting point. A refused call must leave
 * the run unchanged, and progress may only rise, only while running, clamped to between 0 and 1.
 */
#include "ResearchEntities/AnalysisRunEntity.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quillbrae {
namespace {

std::shared_ptr<DatasetVersionEntity> makeVersion()
{
    // A version with no dataset and number 1 is enough for a run, since the tests only compare the
    // pointer a run keeps.
    return std::make_shared<DatasetVersionEntity>(nullptr, 1, "scope");
}

std::shared_ptr<AnalysisRunEntity> runIn(const QString& status)
{
    // setStatus writes the status text directly, without the transition checks, so a run can be
    // put in any status, even one that no transition reaches.
    auto run = std::make_shared<AnalysisRunEntity>(makeVersion(), "scope");
    run->setStatus(status);
    return run;
}

TEST(AnalysisRunEntity, StartsAsAPendingProfileWithNothingElse)
{
    const auto version = makeVersion();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const AnalysisRunEntity run(version, "hash");
    EXPECT_FALSE(run.id().isNull());
    EXPECT_EQ(run.datasetVersion(), version);
    EXPECT_EQ(run.scopeHash(), "hash");
    EXPECT_EQ(run.status(), "pending");
    EXPECT_EQ(run.operation(), "profile");
    EXPECT_EQ(run.progress(), 0);
    EXPECT_GE(run.createdAt(), before);
    EXPECT_FALSE(run.completedAt().has_value());
    EXPECT_FALSE(run.errorCode().has_value());
    EXPECT_FALSE(run.engineName().has_value());
    EXPECT_FALSE(run.engineVersion().has_value());
    EXPECT_FALSE(run.comparisonVersionID().has_value());
    EXPECT_FALSE(run.resultData().has_value());
}

// One row of the transition table: the status the transition must start from, and a call that
// returns whether it applied.
struct Transition {
    const char* name;
    QString from;
    std::function<bool(AnalysisRunEntity&)> apply;
};

TEST(AnalysisRunEntity, EachTransitionAppliesOnlyFromItsStartingStatus)
{
    const QUuid second = QUuid::createUuid();
    const Transition transitions[] = {
        {"markRunning", AnalysisRunStatus::pending, [](AnalysisRunEntity& r) { return r.markRunning(); }},
        {"markRunningComparison", AnalysisRunStatus::pending,
         [&](AnalysisRunEntity& r) { return r.markRunningComparison(second); }},
        {"markCompleted", AnalysisRunStatus::running,
         [](AnalysisRunEntity& r) { return r.markCompleted("{}", "quillbrae-local", "1.0.0"); }},
        {"markCancelled", AnalysisRunStatus::running,
         [](AnalysisRunEntity& r) { return r.markCancelled("cancelled"); }},
        {"markFailed", AnalysisRunStatus::running, [](AnalysisRunEntity& r) { return r.markFailed("timeout"); }},
    };
    // Six starting statuses against five transitions give 30 rows; "paused" is a text outside the
    // named statuses, and every transition must refuse it.
    const QString statuses[] = {AnalysisRunStatus::pending, AnalysisRunStatus::running,   AnalysisRunStatus::completed,
                                AnalysisRunStatus::failed,  AnalysisRunStatus::cancelled, QStringLiteral("paused")};
    for (const auto& transition : transitions) {
        for (const QString& status : statuses) {
            const auto owner = runIn(status);
            AnalysisRunEntity& run = *owner;
            const bool applied = transition.apply(run);
            const std::string row = std::string(transition.name) + " from " + status.toStdString();
            // Each transition must apply exactly when the starting status is its own, e.g.
            // markCompleted applies from running and is refused from pending.
            EXPECT_EQ(applied, status == transition.from) << row;
            // Applied rows are checked by the tests below, so only refusals are checked here for
            // side effects.
            if (applied)
                continue;
            // A refused call must change nothing: status, operation, completion time, error and
            // result all stay as runIn left them.
            EXPECT_EQ(run.status(), status) << row;
            EXPECT_EQ(run.operation(), "profile") << row;
            EXPECT_FALSE(run.completedAt().has_value()) << row;
            EXPECT_FALSE(run.errorCode().has_value()) << row;
            EXPECT_FALSE(run.resultData().has_value()) << row;
        }
    }
}

TEST(AnalysisRunEntity, AComparisonNamesItsSecondVersion)
{
    const QUuid second = QUuid::createUuid();
    AnalysisRunEntity run(makeVersion(), "a:b");
    // A comparison switches the operation from profile to compare and keeps the second version's
    // id.
    ASSERT_TRUE(run.markRunningComparison(second));
    EXPECT_EQ(run.status(), "running");
    EXPECT_EQ(run.operation(), "compare");
    EXPECT_EQ(run.comparisonVersionID(), second);
}

TEST(AnalysisRunEntity, ProgressOnlyRisesWithinZeroToOneWhileRunning)
{
    struct Step {
        double fraction;
        double expected;
    };
    // Traced from 0.25: 0.1, -3 and NaN are lower or not a number, so they leave it at 0.25. Then
    // 0.6 raises it, 1.7 is clamped to 1, and infinity stays at 1.
    const Step steps[] = {
        {0.25, 0.25},
        {0.1, 0.25},
        {-3, 0.25},
        {std::numeric_limits<double>::quiet_NaN(), 0.25},
        {0.6, 0.6},
        {1.7, 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    AnalysisRunEntity run(makeVersion(), "scope");
    // A pending run ignores progress, so this must leave 0.
    run.raiseProgress(0.5);
    EXPECT_EQ(run.progress(), 0) << "still pending";
    ASSERT_TRUE(run.markRunning());
    for (const auto& step : steps) {
        run.raiseProgress(step.fraction);
        EXPECT_EQ(run.progress(), step.expected) << "after " << step.fraction;
    }
}

TEST(AnalysisRunEntity, CompletionStoresTheContractAndTheEngine)
{
    AnalysisRunEntity run(makeVersion(), "scope");
    run.markRunning();
    run.raiseProgress(0.4);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Completion sets progress to 1 whatever it was (0.4 here), stores the result and engine, and
    // stamps a time no earlier than before.
    ASSERT_TRUE(run.markCompleted(R"({"contractVersion":1})", "quillbrae-local", "1.0.0"));
    EXPECT_EQ(run.status(), "completed");
    EXPECT_EQ(run.resultData(), QByteArray(R"({"contractVersion":1})"));
    EXPECT_EQ(run.progress(), 1);
    ASSERT_TRUE(run.completedAt().has_value());
    EXPECT_GE(*run.completedAt(), before);
    EXPECT_EQ(run.engineName(), QString("quillbrae-local"));
    EXPECT_EQ(run.engineVersion(), QString("1.0.0"));
    EXPECT_FALSE(run.errorCode().has_value());

    run.raiseProgress(0.2);
    // Once completed, a late failure is refused, and no error code is set.
    EXPECT_FALSE(run.markFailed("late"));
    EXPECT_EQ(run.status(), "completed");
    EXPECT_FALSE(run.errorCode().has_value());
}

TEST(AnalysisRunEntity, AnEndedRunKeepsItsProgressAndHasNoResult)
{
    // Cancelling and failing are checked the same way: both keep the 0.4 progress reached, record
    // the given code and a time, store no result, and refuse a later completion.
    for (const bool cancelled : {true, false}) {
        AnalysisRunEntity run(makeVersion(), "scope");
        run.markRunning();
        run.raiseProgress(0.4);
        ASSERT_TRUE(cancelled ? run.markCancelled("cancelled") : run.markFailed("timeout"));
        EXPECT_EQ(run.status(), cancelled ? "cancelled" : "failed");
        EXPECT_EQ(run.errorCode(), cancelled ? QString("cancelled") : QString("timeout"));
        EXPECT_TRUE(run.completedAt().has_value());
        EXPECT_EQ(run.progress(), 0.4);
        EXPECT_FALSE(run.resultData().has_value());
        EXPECT_FALSE(run.markCompleted("{}", "e", "1"));
        EXPECT_FALSE(run.resultData().has_value());
    }
}

} // namespace
} // namespace quillbrae
