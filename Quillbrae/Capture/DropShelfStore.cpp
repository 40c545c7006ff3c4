/*
 * Runs one capture at a time. start stops any earlier task, records a new operation ID and stop
 * source, then launches runIntake, which holds the store only through a QPointer. When the
 * coroutine ends, it acts only if the store still exists and its operation ID is unchanged. In
 * that case it adopts the batch or abandons the capture with a phase. A batch that does not land
 * has its references released, and every state change goes through assignObserved with its change
 * signal.
 */
#include "Capture/DropShelfStore.h"

#include "Foundation/ObservedAssignment.h"

#include "Capture/CaptureFailureDescription.h"

#include "Platform/Cancellation.h"
#include "Workbench/CaptureReferenceStore.h"

namespace quillbrae {

DropShelfStore::DropShelfStore(DropShelfIntakeWorker worker, QObject* parent)
    : QObject(parent), worker_(std::move(worker))
{
}

DropShelfStore::~DropShelfStore()
{
    // Nothing can adopt the result any more; stopping spares the rest of the reading.
    cancelIntakeTask();
}

void DropShelfStore::setSelectedVariant(DropShelfVariant value)
{
    assignObserved(*this, selectedVariant_, value, &DropShelfStore::selectedVariantChanged);
}

void DropShelfStore::capture(const QList<QUrl>& urls, CaptureIntake intake)
{
    std::vector<DropShelfInput> inputs;
    inputs.reserve(std::size_t(urls.size()));
    // Local-file URLs become file inputs, and every other URL becomes a remote reference, in the
    // given order.
    for (const QUrl& url : urls)
        inputs.push_back(url.isLocalFile() ? DropShelfInput::localFile(url) : DropShelfInput::remoteReference(url));
    start(std::move(inputs), intake);
}

void DropShelfStore::start(std::vector<DropShelfInput> inputs, CaptureIntake intake)
{
    // An empty request reports failure but does not cancel a running capture.
    if (inputs.empty()) {
        // A capture already running goes on, and its result still lands.
        assignObserved(*this, phase_, DropShelfPhase::failed(tr("Choose at least one file or link.")),
                       &DropShelfStore::phaseChanged);
        return;
    }
    // Asks the earlier task to stop. The operation ID replaced next makes its result fail
    // isCurrent.
    cancelIntakeTask();
    const UUID operation = UUID::random();
    assignObserved(*this, operationID_, std::optional(operation), &DropShelfStore::operationIDChanged);
    assignObserved(*this, phase_, DropShelfPhase::reading(int(inputs.size())), &DropShelfStore::phaseChanged);
    const std::stop_source task;
    assignObserved(*this, intakeTask_, std::optional(task), &DropShelfStore::intakeTaskChanged);
    // The task finishes on its own and holds the store only weakly; its frame is released when it ends.
    runIntake(QPointer(this), worker_, std::move(inputs), intake, operation, task);
}

void DropShelfStore::stop()
{
    // With no current capture there is nothing to stop. Otherwise the phase becomes stopping until
    // the coroutine ends in ready or idle.
    if (!operationID_)
        return;
    assignObserved(*this, phase_, DropShelfPhase::stopping(), &DropShelfStore::phaseChanged);
    cancelIntakeTask();
}

void DropShelfStore::clear()
{
    cancelIntakeTask();
    // The operation is forgotten before the batch is released, so a late result fails isCurrent
    // and the coroutine releases it.
    forgetCapture();
    if (batch_)
        worker_.references().release(*batch_);
    assignObserved(*this, batch_, std::optional<CaptureBatch>(), &DropShelfStore::batchChanged);
    assignObserved(*this, phase_, DropShelfPhase::idle(), &DropShelfStore::phaseChanged);
}

void DropShelfStore::fail(QString message)
{
    cancelIntakeTask();
    forgetCapture();
    assignObserved(*this, phase_, DropShelfPhase::failed(std::move(message)), &DropShelfStore::phaseChanged);
}

void DropShelfStore::cancelIntakeTask()
{
    if (intakeTask_)
        intakeTask_->request_stop();
}

void DropShelfStore::forgetCapture()
{
    assignObserved(*this, intakeTask_, std::optional<std::stop_source>(), &DropShelfStore::intakeTaskChanged);
    assignObserved(*this, operationID_, std::optional<UUID>(), &DropShelfStore::operationIDChanged);
}

void DropShelfStore::adopt(CaptureBatch batch)
{
    // The old batch's references are released before it is replaced.
    if (batch_)
        worker_.references().release(*batch_);
    assignObserved(*this, batch_, std::optional(std::move(batch)), &DropShelfStore::batchChanged);
    assignObserved(*this, phase_, DropShelfPhase::ready(), &DropShelfStore::phaseChanged);
    forgetCapture();
}

void DropShelfStore::abandon(DropShelfPhase ending)
{
    assignObserved(*this, phase_, std::move(ending), &DropShelfStore::phaseChanged);
    forgetCapture();
}

QCoro::Task<> DropShelfStore::runIntake(QPointer<DropShelfStore> store, DropShelfIntakeWorker worker,
                                        std::vector<DropShelfInput> inputs, CaptureIntake intake, UUID operation,
                                        std::stop_source task)
{
    std::optional<CaptureBatch> batch;
    std::optional<QString> failure;
    try {
        // The worker receives the stop token. If it stops with CancellationError, that is treated
        // as a stop.
        auto capturing = worker.run(std::move(inputs), intake, task.get_token());
        batch.emplace(co_await capturing);
    } catch (const CancellationError&) {
        // Ends below like a stop, which is what it is.
    } catch (const std::exception& error) {
        failure = captureFailureDescription(error);
    }

    const auto isCurrent = [&] { return store && store->operationID_ == operation; };
    if (batch) {
        // A batch finished just as its capture was stopped, replaced or cleared is dropped.
        if (task.stop_requested() || !isCurrent()) {
            worker.references().release(*batch);
        } else {
            store->adopt(std::move(*batch));
            co_return;
        }
    }
    // The store is gone or a newer capture owns the phase, so nothing is written.
    if (!isCurrent())
        co_return;
    if (failure)
        store->abandon(DropShelfPhase::failed(*failure));
    else
        store->abandon(store->batch_ ? DropShelfPhase::ready() : DropShelfPhase::idle());
}

} // namespace quillbrae
