/*
 * Drives one export at a time through three background stages (rendering, encoding, writing) and
 * publishes its state on the main thread. start launches exportRun, a coroutine that holds the
 * controller only through a QPointer and checks it after each suspension. Stage reports are posted
 * back and mapped onto each stage's share of the progress, which raise keeps from falling. A
 * per-run stop_source links cancel() to every stage. When the coroutine ends it clears the
 * stop_source and emits changed once for whatever state it settled.
 */
#include "Studio/VisualizationAsyncExportController.h"

#include "Charts/SafeExportWriter.h"
#include "Foundation/MainThreadQueue.h"
#include "Foundation/OffMainThread.h"
#include "Platform/Cancellation.h"
#include "Platform/SystemFileOperations.h"
#include "Studio/CooperativeVisualizationExportRenderer.h"
#include "Studio/ProductionVisualizationExportEncoder.h"
#include "Studio/VisualizationExportFailureDescription.h"

#include <QFile>

#include <algorithm>

namespace quillbrae {

namespace {

using Controller = VisualizationAsyncExportController;

// A stage's reports, carried from its thread to the controller on the main thread. The controller
// is only ever touched there, so one that is gone by then simply misses the report.
VisualizationExportProgress reportsTo(QPointer<Controller> controller, void (Controller::*record)(double))
{
    // Called on the stage's thread; the post moves the call to the main thread, where both the
    // QPointer check and the update happen.
    return [controller, record](double fraction) {
        postToMainThread([controller, record, fraction] {
            if (controller)
                (controller.data()->*record)(fraction);
        });
    };
}

} // namespace

VisualizationAsyncExportController::VisualizationAsyncExportController(std::shared_ptr<FileOperations> fileOperations,
                                                                       QObject* parent)
    : QObject(parent), fileOperations_(std::move(fileOperations))
{
}

VisualizationAsyncExportController::VisualizationAsyncExportController(QObject* parent)
    : VisualizationAsyncExportController(std::make_shared<SystemFileOperations>(), parent)
{
}

bool VisualizationAsyncExportController::start(VisualizationExportRequest request, std::filesystem::path destination)
{
    // One run at a time: a second start is refused before any state changes.
    if (run_)
        return false;
    phase_ = VisualizationExportPhase::rendering;
    progress_ = 0.05;
    // Each start begins a fresh history, so it shows only this run.
    progressHistory_ = {0.05};
    lastStatus_ = tr("Rendering visualization");
    run_.emplace();
    emit changed();
    // The run ends on its own; its frame is released when it does.
    exportRun(QPointer(this), std::make_shared<const VisualizationExportRequest>(std::move(request)),
              std::move(destination), run_->get_token(), fileOperations_);
    return true;
}

void VisualizationAsyncExportController::cancel()
{
    // Only asks; the stage notices through its stop token and the run ends in its own time.
    if (run_)
        run_->request_stop();
}

void VisualizationAsyncExportController::markCancelled()
{
    // A run in flight owns the published state and settles it itself.
    if (run_)
        return;
    settleUnsuccessful(VisualizationExportPhase::cancelled, tr("Export cancelled"));
    emit changed();
}

void VisualizationAsyncExportController::markFailed(const std::exception& failure)
{
    if (run_)
        return;
    settleFailed(failure);
    emit changed();
}

void VisualizationAsyncExportController::record(double progress)
{
    if (raise(progress))
        emit changed();
}

void VisualizationAsyncExportController::recordRenderProgress(double fraction)
{
    // Rendering fills 0.05 to 0.6: a fraction of 0.5 gives 0.05 + 0.275 = 0.325, and anything
    // above 1 is capped at 0.6.
    record(fraction <= 0 ? 0.05 : 0.05 + 0.55 * std::min(fraction, 1.0));
}

void VisualizationAsyncExportController::recordEncodingProgress(double fraction)
{
    // Encoding fills 0.65 to 0.85: a fraction of 0.5 gives 0.75.
    record(fraction <= 0 ? 0.65 : 0.65 + 0.2 * std::min(fraction, 1.0));
}

QCoro::Task<> VisualizationAsyncExportController::exportRun(QPointer<VisualizationAsyncExportController> controller,
                                                            std::shared_ptr<const VisualizationExportRequest> request,
                                                            std::filesystem::path destination,
                                                            std::stop_token stopToken,
                                                            std::shared_ptr<FileOperations> fileOperations)
{
    // Nobody awaits this task: every failure has to end here, in the controller's state.
    try {
        auto render = [request, stopToken, progress = reportsTo(controller, &Controller::recordRenderProgress)] {
            return CooperativeVisualizationExportRenderer().render(*request, progress, stopToken);
        };
        auto rendering = offMainThread(std::move(render));
        VisualizationRenderedExport rendered = co_await rendering;
        // Awaited so that the reports the stage posted before finishing are handled before the
        // next stage raises the progress past them.
        co_await AfterPostedEvents();
        // A stop asked for while the stage was finishing still ends the run as cancelled, before
        // the next stage begins.
        throwIfCancelled(stopToken);

        // Moves the SVG into the stage; if the controller is gone, the stage gets an empty
        // progress callback.
        auto encode = [svg = std::move(rendered.svg), request, stopToken,
                       progress = controller ? reportsTo(controller, &Controller::recordEncodingProgress)
                                             : VisualizationExportProgress()] {
            return ProductionVisualizationExportEncoder().encode(svg, *request, progress, stopToken);
        };
        auto encoding = offMainThread(std::move(encode));
        // Runs synchronously on the main thread, so no encoding report, which arrives by a posted
        // call, is handled before the phase and 0.65 are published.
        if (controller)
            controller->enterStage(VisualizationExportPhase::encoding, 0.65, tr("Encoding export"));
        const QByteArray bytes = co_await encoding;
        co_await AfterPostedEvents();
        throwIfCancelled(stopToken);

        if (controller)
            controller->enterStage(VisualizationExportPhase::writing, 0.9, tr("Writing export"));
        auto write = [fileOperations, bytes, destination, stopToken] {
            VisualizationExportService::writeSafely(*fileOperations,
                                                    std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                    destination, stopToken);
        };
        auto writing = offMainThread(std::move(write));
        co_await writing;
        if (controller) {
            controller->phase_ = VisualizationExportPhase::succeeded;
            controller->raise(1);
            // The status names only the file, decoded from the platform's file-name encoding.
            controller->lastStatus_ = tr("Exported %1").arg(QFile::decodeName(destination.filename().c_str()));
        }
    } catch (const CancellationError&) {
        if (controller)
            controller->settleUnsuccessful(VisualizationExportPhase::cancelled, tr("Export cancelled"));
    } catch (const std::exception& failure) {
        // A stage stopped by the cancellation may fail in its own way on the way out.
        if (controller && stopToken.stop_requested())
            controller->settleUnsuccessful(VisualizationExportPhase::cancelled, tr("Export cancelled"));
        else if (controller)
            controller->settleFailed(failure);
    }
    // The settle functions do not emit, so this one emit announces every ending. run_ is cleared
    // first, so observers already see isRunning false.
    if (controller) {
        controller->run_.reset();
        emit controller->changed();
    }
}

void VisualizationAsyncExportController::enterStage(VisualizationExportPhase phase, double progress,
                                                    const QString& status)
{
    phase_ = phase;
    raise(progress);
    lastStatus_ = status;
    emit changed();
}

bool VisualizationAsyncExportController::raise(double progress)
{
    // An equal value passes and is logged again; only a lower one is dropped.
    if (progress < progress_)
        return false;
    progress_ = progress;
    progressHistory_.append(progress);
    return true;
}

void VisualizationAsyncExportController::settleUnsuccessful(VisualizationExportPhase phase, const QString& status)
{
    phase_ = phase;
    progress_ = 0;
    lastStatus_ = status;
}

void VisualizationAsyncExportController::settleFailed(const std::exception& failure)
{
    settleUnsuccessful(VisualizationExportPhase::failed,
                       tr("Export failed: %1").arg(exportFailureDescription(failure)));
}

} // namespace quillbrae
