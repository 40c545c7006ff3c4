/*
 * Tests BatchBoundTaskController with runs that suspend on a RunGate signal, so each test decides
 * when a run resumes and ends. RunLog records what a run did, and settle() lets pending events run
 * before the checks. The cases cover starts ignored while a run is held, cancelling only a run of
 * another batch, a run that outlives its controller, and a failure that is reported or left
 * unreported.
 */
#include "Foundation/BatchBoundTaskController.h"

#include "Inventory/FolderScanError.h"
#include "Platform/Cancellation.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace quillbrae {
namespace {

// Something a run waits for until the test opens it.
class RunGate : public QObject {
    Q_OBJECT

signals:
    // Emitting this resumes whichever runs are awaiting it at that moment.
    void opened();
};

struct RunLog {
    int started = 0;
    int finished = 0;
    // Whether a stop had been requested by the time the run resumed.
    bool sawStop = false;
};

// A run that waits at the gate once and records what it saw.
BatchBoundTaskController::Operation waitingRun(RunGate& gate, RunLog& log)
{
    // Captures the gate and the log by reference, so both must outlive the run.
    return [&gate, &log](std::stop_token stopToken) -> QCoro::Task<> {
        // Counted before the first suspension. start() runs the task up to its first wait, so a
        // test can check started right after start().
        ++log.started;
        co_await qCoro(&gate, &RunGate::opened);
        log.sawStop = stopToken.stop_requested();
        ++log.finished;
    };
}

void settle()
{
    QCoreApplication::processEvents();
}

TEST(BatchBoundTaskController, HoldsOneRunAndIgnoresStartsUntilItReturns)
{
    BatchBoundTaskController controller;
    RunGate gate;
    RunLog first, second, third;
    const QUuid batch = QUuid::createUuid();

    controller.start(batch, waitingRun(gate, first));
    // The controller is still busy with the first run, so this operation is dropped.
    controller.start(batch, waitingRun(gate, second));
    EXPECT_EQ(first.started, 1);
    EXPECT_EQ(second.started, 0) << "a second start neither runs nor queues";
    EXPECT_TRUE(controller.isBusy());

    emit gate.opened();
    settle();
    EXPECT_EQ(first.finished, 1);
    EXPECT_FALSE(controller.isBusy());
    EXPECT_FALSE(controller.batchID().has_value());
    // The dropped operation never runs, even after the controller is free again.
    EXPECT_EQ(second.started, 0);

    // A start after the first run has returned is taken again.
    controller.start(batch, waitingRun(gate, third));
    EXPECT_EQ(third.started, 1);
    emit gate.opened();
    settle();
    EXPECT_EQ(third.finished, 1);
}

TEST(BatchBoundTaskController, CancelsOnlyARunOfAnotherBatchAndStaysBusyUntilItReturns)
{
    BatchBoundTaskController controller;
    RunGate gate;
    RunLog log;
    const QUuid shown = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();

    controller.start(shown, waitingRun(gate, log));
    // Cancelling with the bound batch does nothing. The call with another batch below requests the
    // stop.
    controller.cancel(shown);
    controller.cancel(other);
    EXPECT_EQ(controller.batchID(), shown) << "the old batch stays bound until the run returns";
    EXPECT_TRUE(controller.isBusy());

    emit gate.opened();
    settle();
    // The stop was requested but the run only observed it; it still ran to its end and freed the
    // controller.
    EXPECT_TRUE(log.sawStop);
    EXPECT_FALSE(controller.isBusy());
    EXPECT_FALSE(controller.batchID().has_value());
}

TEST(BatchBoundTaskController, CancelForTheSameBatchLeavesTheRunAlone)
{
    BatchBoundTaskController controller;
    RunGate gate;
    RunLog log;
    const QUuid shown = QUuid::createUuid();

    controller.cancel(shown); // idle: nothing happens
    EXPECT_FALSE(controller.isBusy());

    controller.start(shown, waitingRun(gate, log));
    controller.cancel(shown);
    emit gate.opened();
    settle();
    EXPECT_EQ(log.finished, 1);
    EXPECT_FALSE(log.sawStop);
}

TEST(BatchBoundTaskController, ARunOutlivesItsReleasedController)
{
    RunGate gate;
    RunLog log;
    auto controller = std::make_unique<BatchBoundTaskController>();
    controller->start(QUuid::createUuid(), waitingRun(gate, log));
    // Destroys the controller while the run is suspended at the gate. The run still finishes, and
    // its report is skipped because the weak pointer is now null.
    controller.reset();

    emit gate.opened();
    settle();
    EXPECT_EQ(log.finished, 1);
}

// A run that waits at the gate once, then throws what the test chose.
BatchBoundTaskController::Operation throwingRun(RunGate& gate, std::function<void(std::stop_token)> thrower)
{
    return [&gate, thrower](std::stop_token stopToken) -> QCoro::Task<> {
        co_await qCoro(&gate, &RunGate::opened);
        thrower(stopToken);
    };
}

TEST(BatchBoundTaskController, AThrowingRunEndsFreesTheControllerAndReportsItsError)
{
    BatchBoundTaskController controller;
    QSignalSpy failures(&controller, &BatchBoundTaskController::runFailed);
    RunGate gate;
    const QUuid batch = QUuid::createUuid();

    controller.start(batch, throwingRun(gate, [](std::stop_token) {
                         // EACCES is the error code carried by the exception; the expected
                         // description below embeds qt_error_string of the same code.
                         throw FolderScanError(FolderScanError::Kind::entryUnreadable, EACCES);
                     }));
    EXPECT_TRUE(controller.isBusy());
    emit gate.opened();
    settle();
    EXPECT_FALSE(controller.isBusy());
    EXPECT_FALSE(controller.batchID().has_value());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures[0][0].value<QUuid>(), batch);
    EXPECT_EQ(failures[0][1].toString(),
              "Quillbrae couldn't read the contents of one of the folders (" + qt_error_string(EACCES) + ").");

    RunLog next;
    controller.start(batch, waitingRun(gate, next));
    EXPECT_EQ(next.started, 1) << "the controller takes the next run";
    emit gate.opened();
    settle();
    EXPECT_EQ(next.finished, 1);
    // The count is still one, so a run that ends cleanly reports nothing.
    EXPECT_EQ(failures.count(), 1);
}

TEST(BatchBoundTaskController, ARunThatStopsWithTheCancellationItWasAskedForReportsNothing)
{
    BatchBoundTaskController controller;
    QSignalSpy failures(&controller, &BatchBoundTaskController::runFailed);
    RunGate gate;
    controller.start(QUuid::createUuid(),
                     throwingRun(gate, [](std::stop_token stopToken) { throwIfCancelled(stopToken); }));
    // A fresh UUID never equals the run's batch, so this requests the stop.
    controller.cancel(QUuid::createUuid());
    emit gate.opened();
    settle();
    EXPECT_FALSE(controller.isBusy());
    EXPECT_EQ(failures.count(), 0);
}

} // namespace
} // namespace quillbrae

#include "BatchBoundTaskControllerTests.moc"
