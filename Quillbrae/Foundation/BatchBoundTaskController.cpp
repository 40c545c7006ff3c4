#include "Foundation/BatchBoundTaskController.h"

#include "Foundation/FailureDescription.h"

#include "Platform/Cancellation.h"

#include <QPointer>

namespace quillbrae {
namespace {

// A coroutine of its own, so that the operation lives in this frame for as long as it runs and
// the controller is held only weakly: releasing the controller lets the run go on to its end.
// Nobody awaits this task, so whatever the run throws has to be caught here or it is lost.
QCoro::Task<> runHeld(QPointer<BatchBoundTaskController> controller, BatchBoundTaskController::Operation operation,
                      std::stop_token stopToken, std::function<void(const std::optional<QString>&)> whenDone)
{
    std::optional<QString> failure;
    try {
        auto run = operation(std::move(stopToken));
        co_await run;
    } catch (const CancellationError&) {
        // The run stopped because it was asked to; that is its end, not a failure.
    } catch (const std::exception& error) {
        failure = localizedDescription(error);
    }
    // Without its controller the run has no screen left to report to.
    if (controller)
        whenDone(failure);
}

} // namespace

BatchBoundTaskController::BatchBoundTaskController(QObject* parent) : QObject(parent)
{
}

void BatchBoundTaskController::start(QUuid batchID, Operation operation)
{
    if (token_)
        return;
    const QUuid token = QUuid::createUuid();
    token_ = token;
    batchID_ = batchID;
    stopSource_.emplace();
    QPointer<BatchBoundTaskController> self(this);
    // The task finishes on its own; its frame is released when it ends.
    runHeld(self, std::move(operation), stopSource_->get_token(),
            [self, token, batchID](const std::optional<QString>& failure) { self->finish(token, batchID, failure); });
}

void BatchBoundTaskController::cancel(QUuid ifNotBoundTo)
{
    if (batchID_ && *batchID_ != ifNotBoundTo)
        stopSource_->request_stop();
}

void BatchBoundTaskController::finish(QUuid token, QUuid batchID, const std::optional<QString>& failure)
{
    if (token_ == token) {
        stopSource_.reset();
        batchID_.reset();
        token_.reset();
    }
    if (failure)
        emit runFailed(batchID, *failure);
}

} // namespace quillbrae
