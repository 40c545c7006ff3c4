#include "DataWorkbench/DatasetAnalysisController.h"

#include "DataWorkbench/DatasetAnalysisError.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/MainThreadQueue.h"
#include "Research/AnalysisRunEnding.h"
#include "Research/LiveAnalysisRuns.h"
#include "Research/LocalAnalysisClient.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

using ProgressHandler = DatasetAnalysisController::ProgressHandler;
using DidPersistProgress = DatasetAnalysisController::DidPersistProgress;

// The service of this install tree, one new connection for the call.
QCoro::Task<TalvikContract> profileThroughTheService(std::string records, ProgressHandler onProgress,
                                                     std::stop_token stopToken)
{
    const LocalAnalysisClient client;
    std::vector<LocalAnalysisXPCInput> inputs{{.data = std::move(records), .label = "dataset.json"}};
    auto call =
        client.execute(AnalysisOperation::profile.toStdString(), std::move(inputs), std::move(onProgress), stopToken);
    co_return co_await call;
}

// Saves through the context the run lives in, if that still exists.
void saveRun(const AnalysisRunEntity& run)
{
    if (StoreContext* context = run.context())
        context->save();
}

// The run's progress on its way from wherever the analysis reports it to the main thread: events
// are posted there in the order reported and applied by this one consumer, so progress is saved
// in order and never while the run's end is being saved.
class ProgressStream : public std::enable_shared_from_this<ProgressStream> {
public:
    ProgressStream(std::shared_ptr<AnalysisRunEntity> run, ProgressHandler onProgress,
                   DidPersistProgress didPersistProgress)
        : run_(std::move(run)), onProgress_(std::move(onProgress)), didPersistProgress_(std::move(didPersistProgress))
    {
    }

    // Any thread.
    void yield(const TalvikProgressEvent& event)
    {
        postToMainThread([stream = shared_from_this(), event] { stream->consume(event); });
    }

    // Ends the stream once every event yielded before this call has been consumed; events yielded
    // later are dropped.
    QCoro::Task<> finish()
    {
        co_await AfterPostedEvents{};
        finished_ = true;
    }

    // The error of the save that ended the consumer early, if one did.
    const std::exception_ptr& failure() const { return failure_; }

private:
    void consume(TalvikProgressEvent event)
    {
        if (finished_ || failure_ || !std::isfinite(event.fraction))
            return;
        event.fraction = std::clamp(event.fraction, 0.0, 1.0);
        if (onProgress_)
            onProgress_(event);
        if (!(event.fraction > run_->progress()))
            return;
        run_->raiseProgress(event.fraction);
        try {
            saveRun(*run_);
        } catch (const ObjectStoreError&) {
            // The run fails with this error once the analysis has returned.
            failure_ = std::current_exception();
            return;
        }
        if (didPersistProgress_)
            didPersistProgress_(event.fraction);
    }

    std::shared_ptr<AnalysisRunEntity> run_;
    ProgressHandler onProgress_;
    DidPersistProgress didPersistProgress_;
    bool finished_ = false;
    std::exception_ptr failure_;
};

} // namespace

DatasetAnalysisController::DatasetAnalysisController(Execute execute, DidPersistProgress didPersistProgress,
                                                     QObject* parent)
    : QObject(parent), execute_(std::move(execute)), didPersistProgress_(std::move(didPersistProgress))
{
}

QCoro::Task<std::shared_ptr<AnalysisRunEntity>>
DatasetAnalysisController::analyze(std::shared_ptr<DatasetVersionEntity> version, StoreContext& context,
                                   ProgressHandler onProgress, std::stop_token stopToken)
{
    // Taken before the first suspension: the controller need not outlive the analysis.
    const Execute execute = execute_ ? execute_ : Execute(profileThroughTheService);
    const DidPersistProgress didPersistProgress = didPersistProgress_;
    const QPointer<DatasetAnalysisController> self(this);

    if (version->isAccepted() != true)
        throw DatasetAnalysisError(DatasetAnalysisError::Kind::unacceptedVersion);
    const std::optional<QString>& contentHash = version->contentHash();
    const QString scopeHash = contentHash && !contentHash->isEmpty() ? *contentHash : version->scopeHash();
    auto run = std::make_shared<AnalysisRunEntity>(version, scopeHash);
    run->markRunning();
    context.insert(run);
    context.save();
    const LiveAnalysisRuns::Hold live(run->id());

    auto stream = std::make_shared<ProgressStream>(run, std::move(onProgress), didPersistProgress);
    std::optional<TalvikContract> contract;
    std::exception_ptr failure;
    try {
        auto call = execute(
            version->recordsData().toStdString(), [stream](const TalvikProgressEvent& event) { stream->yield(event); },
            stopToken);
        contract.emplace(co_await call);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    auto finishing = stream->finish();
    co_await finishing;
    // When the analysis itself failed, its error is the one that counts.
    if (!failure)
        failure = stream->failure();

    if (!failure) {
        try {
            const double savedProgress = run->progress();
            const TalvikEngine& engine = contract->engine();
            run->markCompleted(QByteArray::fromStdString(contract->canonicalJSON()),
                               QString::fromStdString(engine.name), QString::fromStdString(engine.version));
            saveRun(*run);
            if (savedProgress < 1.0 && didPersistProgress)
                didPersistProgress(1.0);
            co_return run;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }

    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        markRunEnded(*run, error, stopToken.stop_requested());
    }
    try {
        saveRun(*run);
    } catch (const ObjectStoreError& saveFailure) {
        // The caller hears of the analysis's failure; this one is announced on its own.
        if (self)
            emit self->storeFailed(localizedDescription(saveFailure));
    }
    std::rethrow_exception(failure);
}

} // namespace quillbrae
