#pragma once

#include "Capture/DropShelfIntakeWorker.h"
#include "Capture/DropShelfPhase.h"
#include "Capture/DropShelfVariant.h"

#include "Platform/UUID.h"
#include "Workbench/CaptureBatch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stop_token>
#include <vector>

namespace quillbrae {

// The one model of the capture road: the latest captured batch, the phase of the capture in
// progress and the task that runs it. Surfaces hand it URLs and read the batch and the phase back.
// The capture itself runs on the thread pool; its outcome lands on the main thread only while it is
// still the newest request, and a previous batch stays until a new capture succeeds.
// Main thread only; each property signals only when its value actually changes.
class DropShelfStore : public QObject {
    Q_OBJECT

public:
    explicit DropShelfStore(DropShelfIntakeWorker worker, QObject* parent = nullptr);
    // A capture still running is stopped; its result will find no store and is released.
    ~DropShelfStore() override;

    const std::optional<CaptureBatch>& batch() const { return batch_; }
    const DropShelfPhase& phase() const { return phase_; }
    DropShelfVariant selectedVariant() const { return selectedVariant_; }
    void setSelectedVariant(DropShelfVariant value);
    // The capture whose result may still land.
    const std::optional<UUID>& operationID() const { return operationID_; }
    // True while a capture task is held, from start until it lands or is abandoned.
    bool hasIntakeTask() const { return intakeTask_.has_value(); }
    // Its reference store is the one every surface of the batch shares.
    const DropShelfIntakeWorker& worker() const { return worker_; }

    // Captures file URLs as local files and every other URL as a link, in their order.
    void capture(const QList<QUrl>& urls, CaptureIntake intake);
    // Begins a capture of the inputs; with none, only reports "Choose at least one file or link.".
    void start(std::vector<DropShelfInput> inputs, CaptureIntake intake);
    // Asks the running capture to stop; it then ends in `ready` or `idle`.
    void stop();
    // Forgets the batch, releasing its references, and any running capture.
    void clear();
    // Reports a problem a surface found before a capture could start; the batch stays.
    void fail(QString message);

signals:
    void batchChanged();
    void phaseChanged();
    void selectedVariantChanged();
    void operationIDChanged();
    void intakeTaskChanged();

private:
    static QCoro::Task<> runIntake(QPointer<DropShelfStore> store, DropShelfIntakeWorker worker,
                                   std::vector<DropShelfInput> inputs, CaptureIntake intake, UUID operation,
                                   std::stop_source task);

    void cancelIntakeTask();
    // No capture is current any more: its result can no longer land.
    void forgetCapture();
    void adopt(CaptureBatch batch);
    // The current capture ended without a batch: the phase becomes `ending`.
    void abandon(DropShelfPhase ending);

    std::optional<CaptureBatch> batch_;
    DropShelfPhase phase_ = DropShelfPhase::idle();
    DropShelfVariant selectedVariant_ = DropShelfVariant::routingLedger;
    std::optional<UUID> operationID_;
    DropShelfIntakeWorker worker_;
    // The running capture's stop source; equal handles share one stop state.
    std::optional<std::stop_source> intakeTask_;
};

} // namespace quillbrae
