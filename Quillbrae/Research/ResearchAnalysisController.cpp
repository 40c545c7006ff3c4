/*
 * Turns a project's accepted citations into a stored dataset version and an analysis run, then
 * drives that run's service call as a coroutine. analyze does every fallible step first: scope,
 * projection, JSON and fetches. It then inserts or reuses the dataset and version, inserts a
 * running run, and saves once; only after that does it publish state and start perform. perform
 * awaits the executor, marks the run completed or ended, saves, and calls finished if the
 * controller still exists. Progress goes from the executor's thread through a
 * MainActorProgressSink to applyProgress, which drops stale or backward events.
 * recoverInterruptedRuns closes open runs that no live task holds.
 */
#include "Research/ResearchAnalysisController.h"

#include "Foundation/FailureDescription.h"
#include "Research/AnalysisRunEnding.h"
#include "Research/CitationAnalysisRows.h"
#include "Research/LocalAnalysisClient.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "ResearchEntities/ProjectLinks.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "Analysis/CitationVisualizationProjection.h"
#include "Platform/ErrorCaseName.h"
#include "Platform/JSONWriter.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace quillbrae {

// Gives errorCaseName the case names of ResearchAnalysisError::Kind in declaration order, so
// what() yields "ResearchAnalysisError.emptyProject".
template <>
struct RawValues<ResearchAnalysisError::Kind> {
    static constexpr std::array<std::string_view, 1> names{"emptyProject"};
};

namespace {

// The source name stored on every citation version, whatever the project is called.
const QString kCitationSourceName = QStringLiteral("accepted-citations.json");

// The service of this install tree, one new connection for the call.
QCoro::Task<TalvikContract> profileThroughTheService(std::string rows,
                                                     ResearchAnalysisController::ProgressHandler onProgress,
                                                     std::stop_token stopToken)
{
    const LocalAnalysisClient client;
    std::vector<LocalAnalysisXPCInput> inputs{{.data = std::move(rows), .label = "citations.json"}};
    auto call =
        client.execute(AnalysisOperation::profile.toStdString(), std::move(inputs), std::move(onProgress), stopToken);
    // Awaiting here keeps the client and its inputs alive in this coroutine's frame until the call
    // has finished.
    co_return co_await call;
}

// Looked up by project id and origin only: the dataset keeps the name it was first given.
std::shared_ptr<DatasetEntity> citationDatasetOf(const ResearchProject& project,
                                                 const std::vector<std::shared_ptr<DatasetEntity>>& datasets)
{
    // Only the first match is used; a project's imported datasets and other projects' citation
    // datasets never match.
    const auto found = std::ranges::find_if(datasets, [&](const auto& dataset) {
        return belongsTo(*dataset, project) && dataset->origin() == DatasetOrigin::citations;
    });
    return found == datasets.end() ? nullptr : *found;
}

} // namespace

const char* ResearchAnalysisError::what() const noexcept
{
    return errorCaseName<"ResearchAnalysisError">(kind_);
}

std::string_view ResearchAnalysisError::description() const noexcept
{
    return "Add at least one accepted citation before analyzing.";
}

ResearchAnalysisController::ResearchAnalysisController(Executor execute, QObject* parent)
    : QObject(parent), execute_(std::move(execute))
{
}

void ResearchAnalysisController::analyze(const std::shared_ptr<ResearchProject>& project, StoreContext& context)
{
    // A second analyze while a run is going returns without throwing, without a service call and
    // without touching the store.
    if (running_)
        return;
    // An empty Executor means none was given, so the call goes through LocalAnalysisClient to this
    // install tree's service.
    Executor execute = execute_ ? execute_ : Executor(profileThroughTheService);

    const CitationAnalysisScope scope = citationScope(*project, context);
    if (scope.records.empty())
        throw ResearchAnalysisError(ResearchAnalysisError::Kind::emptyProject);
    // The version stores the projection's table rows, while the service is sent
    // citationAnalysisRowsJSON's records. These are two separate encodings of the same scope.
    const auto projection = CitationVisualizationProjection::project(scope.records, {});
    const std::string rows = projection.dataset.talvikRowsJSON({});
    std::string sent = citationAnalysisRowsJSON(scope.records);
    // The stored schema is the projection's columns written as one JSON array.
    const QByteArray schema = QByteArray::fromStdString(encodeJSON(jsonArrayOf(projection.dataset.columns())));
    const QString scopeHash = QString::fromStdString(scope.scopeHash);
    const auto datasets = context.fetchAll<DatasetEntity>();
    auto versions = context.fetchAll<DatasetVersionEntity>();
    // All that can fail has run by now except the save, and a failed save rolls back every change
    // below: a start that fails leaves nothing pending.

    auto dataset = citationDatasetOf(*project, datasets);
    // The first analysis of a project creates its citation dataset, named after the project at
    // that moment. A later rename does not reach it, because lookup ignores names.
    if (!dataset) {
        dataset = std::make_shared<DatasetEntity>(project, project->name(), DatasetOrigin::citations);
        context.insert(dataset);
    }
    // Keeps only versions of this dataset; versions with no dataset are dropped too, so they take
    // no part in reuse or numbering.
    std::erase_if(versions, [&](const auto& version) {
        return !version->dataset() || version->dataset()->id() != dataset->id();
    });
    // A scope hash seen before reuses that version. For example, removing a document added since
    // version 1 brings back version 1 rather than making a new one.
    const auto same =
        std::ranges::find_if(versions, [&](const auto& version) { return version->scopeHash() == scopeHash; });
    std::shared_ptr<DatasetVersionEntity> version;
    if (same != versions.end()) {
        version = *same;
    } else {
        // nextVersionNumber follows the highest number, not the count: with versions 1 and 3
        // present, the new one is 4.
        version = std::make_shared<DatasetVersionEntity>(dataset, nextVersionNumber(versions), scopeHash);
        context.insert(version);
    }
    // A reused version is overwritten with the current projection as well, and every version
    // analyzed here ends up accepted.
    version->setFormat(DatasetVersionFormat::citationRecords);
    version->setContentHash(QString::fromStdString(projection.contentHash));
    version->setRecordsData(QByteArray::fromStdString(rows));
    version->setSchemaData(schema);
    version->setRowCount(static_cast<std::int64_t>(projection.dataset.rowCount()));
    version->setIsAccepted(true);
    version->setSourceName(kCitationSourceName);

    // The run is inserted already running and saved in the same single save as dataset and
    // version, so the store never holds a pending run from here. If save throws, none of the
    // members below change.
    auto run = std::make_shared<AnalysisRunEntity>(version, scopeHash);
    run->markRunning();
    context.insert(run);
    context.save();

    // Signals go out in the order latestRunChanged, progressChanged (the launch event at 0),
    // runningChanged.
    latestRun_ = run;
    emit latestRunChanged();
    publishProgress({.event = "progress", .phase = "launch", .fraction = 0, .message = "Starting analysis"});
    running_ = true;
    emit runningChanged();

    // The progress handler holds the controller weakly, so events that arrive after it is
    // destroyed are dropped.
    QPointer<ResearchAnalysisController> self(this);
    auto sink = std::make_shared<MainActorProgressSink>([self, run](const TalvikProgressEvent& event) {
        if (self)
            self->applyProgress(run, event);
    });
    // Each run gets a fresh stop_source; cancel() requests stop on it, and perform gets its token.
    task_.emplace();
    // The Hold is moved into perform, so LiveAnalysisRuns counts the run from here until perform's
    // frame is released. Meanwhile any recoverInterruptedRuns call skips it.
    LiveAnalysisRuns::Hold hold(run->id());
    // The task finishes on its own; its frame is released when it ends.
    perform(self, std::move(execute), std::move(sent), std::move(sink), run, task_->get_token(), std::move(hold));
}

QCoro::Task<> ResearchAnalysisController::perform(QPointer<ResearchAnalysisController> controller, Executor execute,
                                                  std::string rows, std::shared_ptr<MainActorProgressSink> sink,
                                                  std::shared_ptr<AnalysisRunEntity> run, std::stop_token stopToken,
                                                  [[maybe_unused]] LiveAnalysisRuns::Hold hold)
{
    // `hold` counts the run as live until this task has ended.
    try {
        // Progress goes to the sink, which replays each event on the main thread through
        // applyProgress. The stop_requested flag passed to markRunEnded below lets a user
        // cancellation end the run as cancelled, even when the call failed with another error such
        // as a timeout.
        auto call = execute(
            std::move(rows), [sink](const TalvikProgressEvent& event) { sink->receive(event); }, stopToken);
        const TalvikContract contract = co_await call;
        // The canonical JSON of the contract is kept as the run's result, together with the
        // engine's name and version.
        run->markCompleted(QByteArray::fromStdString(contract.canonicalJSON()),
                           QString::fromStdString(contract.engine().name),
                           QString::fromStdString(contract.engine().version));
    } catch (const std::exception& failure) {
        // The run is where this failure is reported.
        markRunEnded(*run, failure, stopToken.stop_requested());
    }
    // The run's end is saved whether it completed or failed, even after the controller has gone;
    // only finished needs the controller.
    saveInBackground(controller, *run);
    if (controller)
        controller->finished(*run);
}

void ResearchAnalysisController::applyProgress(const std::shared_ptr<AnalysisRunEntity>& run,
                                               const TalvikProgressEvent& event)
{
    // Each handler is bound to its own run: an event of an earlier run that arrives while a newer
    // one is going is dropped, as is one that arrives after its run has ended.
    if (!running_ || latestRun_ != run)
        return;
    // Neither the stored nor the shown progress moves backwards, even after a failed save has
    // put the stored value back; a fraction that is not a number is no progress.
    const double floor = std::max(run->progress(), progress_ ? progress_->fraction : 0.0);
    // The negated comparison also rejects NaN, since every comparison with NaN is false. Example:
    // with a floor of 0.5, an event of 0.3 is dropped, while 1.5 passes and is clamped to 1.0.
    if (!(event.fraction >= floor))
        return;
    TalvikProgressEvent shown = event;
    shown.fraction = std::clamp(event.fraction, 0.0, 1.0);
    run->raiseProgress(shown.fraction);
    publishProgress(std::move(shown));
    // Each accepted event is saved at once. A failed save rolls the stored value back while
    // progress_ keeps the shown one, which is why the floor takes the larger of the two.
    saveInBackground(this, *run);
}

void ResearchAnalysisController::finished(const AnalysisRunEntity& run)
{
    // A failed or cancelled run publishes no completion event; its last shown progress stays.
    if (run.status() == AnalysisRunStatus::completed)
        publishProgress({.event = "complete", .phase = "complete", .fraction = 1.0, .message = "Analysis complete"});
    running_ = false;
    // Resetting task_ makes cancel a no-op again and lets recoverInterruptedRuns run on this
    // controller.
    task_.reset();
    emit runningChanged();
}

void ResearchAnalysisController::saveInBackground(const QPointer<ResearchAnalysisController>& controller,
                                                  const AnalysisRunEntity& run)
{
    // saveRunContext gives a sentence for the user when the save failed and nothing when it
    // succeeded.
    const std::optional<QString> failure = saveRunContext(run);
    if (failure && controller)
        emit controller->storeFailed(*failure);
}

void ResearchAnalysisController::publishProgress(TalvikProgressEvent event)
{
    progress_ = std::move(event);
    emit progressChanged();
}

void ResearchAnalysisController::cancel()
{
    // Only requests the stop: the run ends later, once the executor's task gives up and perform
    // reaches its end.
    if (task_)
        task_->request_stop();
}

void ResearchAnalysisController::recoverInterruptedRuns(const ResearchProject& project, StoreContext& context)
{
    // While this controller's own run is in flight it recovers nothing, not even stale runs of
    // earlier launches.
    if (task_)
        return;
    std::vector<std::shared_ptr<AnalysisRunEntity>> runs;
    // A read failure leaves runs empty, so nothing is closed, though the save below still runs.
    try {
        runs = context.fetchAll<AnalysisRunEntity>();
    } catch (const ObjectStoreError&) {
        // Nothing is closed then; the page asks again each time it is shown.
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& run : runs) {
        const bool open = run->status() == AnalysisRunStatus::pending || run->status() == AnalysisRunStatus::running;
        // Runs whose version is missing, or whose dataset has no project, do not belong to the
        // project. Runs held live by any controller of this process are skipped, whichever page
        // asks.
        if (!open || !belongsTo(*run, project) || LiveAnalysisRuns::contains(run->id()))
            continue;
        run->setStatus(AnalysisRunStatus::failed);
        run->setErrorCode(interruptedRunCode());
        run->setCompletedAt(now);
    }
    try {
        // One save covers every run closed above; a failure is announced through storeFailed
        // rather than thrown.
        context.save();
    } catch (const ObjectStoreError& failure) {
        emit storeFailed(localizedDescription(failure));
    }
}

} // namespace quillbrae
