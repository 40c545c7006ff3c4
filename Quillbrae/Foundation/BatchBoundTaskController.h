#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace quillbrae {

// Holds at most one long run that belongs to one batch, so that a screen can cancel the run when
// it stops showing that batch, while the end of an older run can never clear a newer one.
// Used on the main thread only; the run itself runs there too, suspending at its own waits.
class BatchBoundTaskController : public QObject {
    Q_OBJECT

public:
    // The run ends early only where its own work checks the stop token. Should it throw, it ends
    // there: the controller is free again and the failure is reported through runFailed, except a
    // CancellationError, which is how a cancelled run may end.
    using Operation = std::function<QCoro::Task<>(std::stop_token)>;

    explicit BatchBoundTaskController(QObject* parent = nullptr);

    // Starts the operation for the batch unless a run is held already; then nothing happens and
    // the operation is neither run nor remembered.
    void start(QUuid batchID, Operation operation);

    // Requests cancellation of the held run when it belongs to another batch. The run stays held
    // until it actually returns.
    void cancel(QUuid ifNotBoundTo);

    bool isBusy() const { return token_.has_value(); }
    const std::optional<QUuid>& batchID() const { return batchID_; }

signals:
    // A run of the batch threw; `description` is worded for the user. Sent once the controller is
    // free, so a receiver may start the next run at once.
    void runFailed(QUuid batchID, const QString& description);

private:
    void finish(QUuid token, QUuid batchID, const std::optional<QString>& failure);

    // All three present while a run is held, all absent otherwise.
    std::optional<std::stop_source> stopSource_;
    std::optional<QUuid> batchID_;
    std::optional<QUuid> token_;
};

} // namespace quillbrae
