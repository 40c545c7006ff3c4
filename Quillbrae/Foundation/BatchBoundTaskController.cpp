#include "Foundation/BatchBoundTaskController.h"

#include <QPointer>

namespace quillbrae {
namespace {

// A coroutine of its own, so that the operation lives in this frame for as long as it runs and
// the controller is held only weakly: releasing the controller lets the run go on to its end.
QCoro::Task<> runHeld(QPointer<BatchBoundTaskController> controller, BatchBoundTaskController::Operation operation,
                      std::stop_token stopToken, std::function<void()> whenDone)
{
    auto run = operation(std::move(stopToken));
    co_await run;
    if (controller)
        whenDone();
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
    runHeld(self, std::move(operation), stopSource_->get_token(), [self, token] { self->finish(token); });
}

void BatchBoundTaskController::cancel(QUuid ifNotBoundTo)
{
    if (batchID_ && *batchID_ != ifNotBoundTo)
        stopSource_->request_stop();
}

void BatchBoundTaskController::finish(QUuid token)
{
    if (token_ != token)
        return;
    stopSource_.reset();
    batchID_.reset();
    token_.reset();
}

} // namespace quillbrae
