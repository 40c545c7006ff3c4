#pragma once

#include "Studio/VisualizationExportRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

namespace quillbrae {

class FileOperations;

enum class VisualizationExportPhase { idle, rendering, encoding, writing, succeeded, cancelled, failed };

// Runs the export of one chart at a time for the studio: renders it to SVG, encodes the file's
// bytes and writes them safely to the chosen destination, each stage off the main thread and each
// cancellable. While it runs it publishes a phase, a progress value from 0 to 1 that never moves
// backwards within a run, a one-line status and the history of progress values. The phase never
// returns to idle after the first export; a failure ends in phase failed, never as an exception.
//
// Lives on the main thread, where all its state changes. A run holds the controller weakly: a
// controller destroyed during a run stops hearing of it, and the run goes on to its end.
class VisualizationAsyncExportController : public QObject {
    Q_OBJECT

public:
    // The file system is reached through `fileOperations`.
    explicit VisualizationAsyncExportController(std::shared_ptr<FileOperations> fileOperations,
                                                QObject* parent = nullptr);
    explicit VisualizationAsyncExportController(QObject* parent = nullptr);

    // Starts exporting the request into the destination, which carries the format's extension.
    // False, with nothing changed, while another run is in flight.
    bool start(VisualizationExportRequest request, std::filesystem::path destination);

    // Asks the running stage to stop; the run then ends as cancelled. Returns at once.
    void cancel();

    // An export that ended before it started: the save panel was dismissed, or no request could be
    // made. Ignored while a run is in flight.
    void markCancelled();
    void markFailed(const std::exception& failure);

    // Raises the progress to the value and logs it, a repeated value too; a value below the
    // progress is ignored.
    void record(double progress);
    // Records a fraction of the rendering stage on its share of the progress, 0.05 to 0.6.
    void recordRenderProgress(double fraction);
    // Records a fraction of the encoding stage on its share of the progress, 0.65 to 0.85.
    void recordEncodingProgress(double fraction);

    VisualizationExportPhase phase() const { return phase_; }
    double progress() const { return progress_; }
    const QString& lastStatus() const { return lastStatus_; }
    const QList<double>& progressHistory() const { return progressHistory_; }
    bool isRunning() const { return run_.has_value(); }

signals:
    // Any of the published values changed.
    void changed();

private:
    static QCoro::Task<> exportRun(QPointer<VisualizationAsyncExportController> controller,
                                   std::shared_ptr<const VisualizationExportRequest> request,
                                   std::filesystem::path destination, std::stop_token stopToken,
                                   std::shared_ptr<FileOperations> fileOperations);

    // Moves to the next stage of a run and tells the observers.
    void enterStage(VisualizationExportPhase phase, double progress, const QString& status);
    // The raise-only rule of the progress: true when the value was taken and logged.
    bool raise(double progress);
    // The end of an export that did not succeed, with progress back to 0 and the history kept.
    // The observers are not told yet.
    void settleUnsuccessful(VisualizationExportPhase phase, const QString& status);
    void settleFailed(const std::exception& failure);

    std::shared_ptr<FileOperations> fileOperations_;
    // Present exactly while a run is in flight; stopping it stops every stage of the run.
    std::optional<std::stop_source> run_;

    VisualizationExportPhase phase_ = VisualizationExportPhase::idle;
    double progress_ = 0;
    QString lastStatus_;
    QList<double> progressHistory_;
};

} // namespace quillbrae
