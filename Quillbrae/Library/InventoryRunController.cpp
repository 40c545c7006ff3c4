/*
 * Starts and follows the inventory screen's long runs on a batch and turns each run's end into one
 * finished or failed signal. The lookup and resolution runs are handed to a
 * BatchBoundTaskController as factories that take a stop token, while consolidation and export are
 * tasks handed back to the caller. Each run is a static coroutine that sees the controller only
 * through a QPointer, so after every co_await it checks that pointer before touching a member or
 * emitting. A RunFlag on the coroutine's frame holds the run's busy flag for the frame's life, and
 * each change of a flag or of lookup progress emits changed.
 */
#include "Library/InventoryRunController.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/FailureDescription.h"
#include "Library/ExportFile.h"
#include "Library/InventoryTexts.h"
#include "Resolution/EnrichmentCoordinator.h"

#include "Platform/Cancellation.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quillbrae {
namespace {

// BatchBoundTaskController cancels only a run bound to a batch other than the one named; no batch
// has the null id, so naming it cancels whatever run the controller holds.
void cancelHeldRun(BatchBoundTaskController& controller)
{
    controller.cancel(QUuid());
}

} // namespace

// A null `runs` sets nothing here, and the destructor then clears nothing either.
InventoryRunController::RunFlag::RunFlag(QPointer<InventoryRunController> runs, bool InventoryRunController::*flag)
    : runs_(std::move(runs)), flag_(flag)
{
    if (runs_)
        runs_->setFlag(flag_, true);
}

// Runs when the coroutine frame ends, whether the run returned, returned early or threw, so the
// flag clears on every path; a controller already gone is left alone.
InventoryRunController::RunFlag::~RunFlag()
{
    if (runs_)
        runs_->setFlag(flag_, false);
}

InventoryRunController::InventoryRunController(const InventoryEnvironment& environment, QObject* parent)
    : QObject(parent), environment_(environment)
{
    // Failures from both controllers leave as the one failed signal and the batch id is dropped,
    // so a listener cannot tell which run failed.
    for (BatchBoundTaskController* controller : {&enrichmentController_, &resolutionController_}) {
        connect(controller, &BatchBoundTaskController::runFailed, this,
                [this](QUuid, const QString& description) { emit failed(description); });
    }
}

InventoryRunController::~InventoryRunController()
{
    cancelHeldRun(enrichmentController_);
    cancelHeldRun(resolutionController_);
}

// The pointer to member lets RunFlag drive all three flags through one path; an unchanged value
// returns early, so changed fires only on a real change.
void InventoryRunController::setFlag(bool InventoryRunController::*flag, bool value)
{
    if (this->*flag == value)
        return;
    this->*flag = value;
    emit changed();
}

// With `atItsEnd` the completed count is shown as the total, so 3 of 20 reads as 20 of 20.
QString InventoryRunController::lookupProgressText(bool atItsEnd) const
{
    return InventoryTexts::checkingCatalogs(atItsEnd ? lookupsTotal_ : lookupsCompleted_, lookupsTotal_);
}

bool InventoryRunController::canRerunLookups() const
{
    // isBusy includes consolidation, so a rerun is refused while documents are being copied as
    // well.
    return !isBusy() && environment_.settings.allowOnlineLookups();
}

void InventoryRunController::cancelRunsNotOf(const QUuid& batchID)
{
    enrichmentController_.cancel(batchID);
    resolutionController_.cancel(batchID);
}

void InventoryRunController::rerunLookups(std::shared_ptr<BatchEntity> batch)
{
    // Nothing goes to the catalogs while online lookups are off, however the run is asked for.
    if (!environment_.settings.allowOnlineLookups())
        return;
    const QUuid batchID = batch->id();
    // The run is handed over as a factory that takes the stop token; the batch is moved into it
    // and the controller is captured only as a QPointer, so a run outliving the controller reports
    // nothing.
    enrichmentController_.start(batchID,
                                [runs = QPointer(this), &context = environment_.context,
                                 catalogs = environment_.catalogs,
                                 batch = std::move(batch)](std::stop_token stopToken) {
                                    return runCatalogLookups(runs, context, catalogs, batch, std::move(stopToken));
                                });
}

void InventoryRunController::cancelLookup()
{
    cancelHeldRun(enrichmentController_);
}

void InventoryRunController::resolve(std::shared_ptr<BatchEntity> batch)
{
    const QUuid batchID = batch->id();
    resolutionController_.start(
        batchID,
        [runs = QPointer(this), makePipeline = environment_.makePipeline, &context = environment_.context,
         &settings = environment_.settings, batch = std::move(batch)](std::stop_token stopToken) {
            // Built from the settings as they are now, when the run starts.
            return resolveRemainingDocuments(runs, makePipeline(context, settings), batch, std::move(stopToken));
        });
}

void InventoryRunController::stopResolution()
{
    cancelHeldRun(resolutionController_);
}

// The task is returned for the caller to await or drop; it holds the controller only weakly and
// the sheets by value.
QCoro::Task<> InventoryRunController::consolidate(std::shared_ptr<BatchEntity> batch)
{
    return runConsolidation(QPointer(this), environment_.sheets, std::move(batch), environment_.settings);
}

QCoro::Task<> InventoryRunController::exportCitations(QString suggestedName, CitationExportFormat format,
                                                      std::vector<Citation> citations)
{
    return runExport(QPointer(this), environment_.sheets, environment_.fileOperations, std::move(suggestedName), format,
                     std::move(citations));
}

void InventoryRunController::updateLookupProgress(int completed, int total)
{
    const double fraction = total == 0 ? 1.0 : double(completed) / double(total);
    if (fraction <= enrichmentProgress_ && total == lookupsTotal_)
        return;
    enrichmentProgress_ = std::max(enrichmentProgress_, fraction);
    lookupsCompleted_ = std::max(lookupsCompleted_, completed);
    lookupsTotal_ = total;
    emit changed();
}

QCoro::Task<> InventoryRunController::runExport(QPointer<InventoryRunController> runs, InventorySheets sheets,
                                                std::shared_ptr<FileOperations> files, QString suggestedName,
                                                CitationExportFormat format, std::vector<Citation> citations)
{
    // Qualified so that it names the free function rather than this class's member of the same
    // name.
    const CitationExportOutcome outcome = co_await quillbrae::exportCitations(
        sheets.chooseExportDestination, std::move(suggestedName), format, std::move(citations), std::move(files));
    // Nobody awaits the export but the screen, which shows how it ended, if it is still there.
    if (!runs)
        co_return;
    // An error message wins over a written file name; when neither is set, nothing is emitted.
    if (outcome.errorMessage)
        emit runs->failed(*outcome.errorMessage);
    else if (outcome.writtenFileName)
        emit runs->finished(InventoryTexts::exported(format, *outcome.writtenFileName), InventoryResultTone::success);
}

QCoro::Task<> InventoryRunController::runConsolidation(QPointer<InventoryRunController> runs, InventorySheets sheets,
                                                       std::shared_ptr<BatchEntity> batch, AppSettings& settings)
{
    // The flag stays set across both awaits, the folder choice included, so isBusy holds while the
    // panel is open.
    const RunFlag running(runs, &InventoryRunController::isConsolidating_);
    try {
        auto choosing = sheets.chooseConsolidationFolder(batch);
        // A folder not chosen ends the run with no signal; only the flag clears.
        if (!co_await choosing)
            co_return;
        // The naming template and folder scheme are read from the settings after the folder is
        // chosen, not when the run was asked for.
        auto consolidating = sheets.consolidate({batch, namingTemplateOf(settings), settings.folderSchemeRawValue()});
        const std::vector<ConsolidationResult> results = co_await consolidating;
        int copied = 0;
        int collapsed = 0;
        int present = 0;
        int failed = 0;
        for (const ConsolidationResult& result : results) {
            switch (result.outcome.kind) {
            case ConsolidationResult::Outcome::Kind::copied:
                ++copied;
                break;
            case ConsolidationResult::Outcome::Kind::skippedDuplicate:
                ++collapsed;
                break;
            case ConsolidationResult::Outcome::Kind::skippedExisting:
                ++present;
                break;
            case ConsolidationResult::Outcome::Kind::failed:
            case ConsolidationResult::Outcome::Kind::cancelled:
                // A copy that was not made is counted as failed: it remains to be retried.
                ++failed;
                break;
            }
        }
        // The controller may have ended during the awaits, and then the counts are not reported.
        if (!runs)
            co_return;
        // A partial failure gives two signals: 5 copied and 2 failed emits finished with a failure
        // tone, then failed with its count.
        emit runs->finished(InventoryTexts::consolidated(copied, collapsed, present, failed),
                            failed > 0 ? InventoryResultTone::failure : InventoryResultTone::success);
        // `runs` is checked again because a slot connected to finished could have destroyed the
        // controller.
        if (failed > 0 && runs)
            emit runs->failed(InventoryTexts::consolidationFailures(failed));
    } catch (const std::exception& error) {
        // Nobody awaits this run but the screen, which shows its failure here.
        if (runs)
            emit runs->failed(localizedDescription(error));
    }
}

QCoro::Task<> InventoryRunController::runCatalogLookups(QPointer<InventoryRunController> runs, StoreContext& context,
                                                        CatalogClients catalogs, std::shared_ptr<BatchEntity> batch,
                                                        std::stop_token stopToken)
{
    const RunFlag running(runs, &InventoryRunController::isEnriching_);
    // The progress is reset at the start because updateLookupProgress never moves it back; without
    // this, a new run would begin at the last run's end.
    if (runs) {
        runs->enrichmentProgress_ = 0;
        runs->lookupsCompleted_ = 0;
        runs->lookupsTotal_ = 0;
        emit runs->changed();
    }
    EnrichmentCoordinator coordinator(context, std::move(catalogs));
    // The lambda keeps its own copy of the QPointer, so progress reported after the controller's
    // end is dropped.
    const auto progress = [runs](int completed, int total) {
        if (runs)
            runs->updateLookupProgress(completed, total);
    };
    // Any other failure ends the run in its controller, which reports it through runFailed.
    try {
        auto enriching = coordinator.enrich(std::move(batch), progress, std::move(stopToken));
        const EnrichmentCoordinator::Result result = co_await enriching;
        if (!runs)
            co_return;
        // A run whose requests failed is no confirmation, whatever it could confirm before.
        if (result.notLookedUp > 0)
            emit runs->finished(InventoryTexts::catalogsNotReached(result.confirmed, result.notLookedUp),
                                InventoryResultTone::failure);
        else
            emit runs->finished(InventoryTexts::confirmedAgainstCatalogs(result.confirmed),
                                InventoryResultTone::success);
    } catch (const CancellationError&) {
        // A cancelled lookup ends as a neutral outcome, not as a failure.
        if (runs)
            emit runs->finished(InventoryTexts::lookupCancelled(), InventoryResultTone::neutral);
    }
}

QCoro::Task<> InventoryRunController::resolveRemainingDocuments(QPointer<InventoryRunController> runs,
                                                                ResolutionPipeline pipeline,
                                                                std::shared_ptr<BatchEntity> batch,
                                                                std::stop_token stopToken)
{
    // Resolution's busy flag lasts until the pipeline's awaited result has been reported.
    const RunFlag running(runs, &InventoryRunController::isResolvingRemote_);
    // Any other failure ends the run in its controller, which reports it through runFailed.
    try {
        auto resolving = pipeline.run(std::move(batch), std::move(stopToken));
        const std::vector<ResolutionPipeline::StageOutcome> outcomes = co_await resolving;
        if (!runs)
            co_return;
        // Sums what every stage resolved: stages resolving 3 and 2 report 5 identified, and a
        // total of 0 reads as a failure.
        const int identified = std::accumulate(outcomes.begin(), outcomes.end(), 0, [](int sum, const auto& outcome) {
            return sum + outcome.resolvedCount;
        });
        if (identified > 0)
            emit runs->finished(InventoryTexts::identifiedMore(identified), InventoryResultTone::success);
        else
            emit runs->finished(InventoryTexts::identifiedNone(), InventoryResultTone::failure);
        // Only the first failed stage's status text is reported, after finished has been emitted;
        // `runs` is checked again for the same reason as in consolidation.
        const auto failedOutcomes = ResolutionPipeline::failedOutcomes(outcomes);
        if (!failedOutcomes.empty() && runs)
            emit runs->failed(failedOutcomes.front().status.text);
    } catch (const CancellationError&) {
        if (runs)
            emit runs->finished(InventoryTexts::resolutionStopped(), InventoryResultTone::neutral);
    }
}

} // namespace quillbrae
