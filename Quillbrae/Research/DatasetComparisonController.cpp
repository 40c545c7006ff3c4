#include "Research/DatasetComparisonController.h"

#include "Research/AnalysisRunEnding.h"
#include "Research/LiveAnalysisRuns.h"
#include "Research/LocalAnalysisClient.h"
#include "Research/MainActorProgressSink.h"
#include "ResearchEntities/ProjectLinks.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Tabular/TabularColumn.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillbrae {
namespace {

const QString kLeftLabel = QStringLiteral("Dataset A");
const QString kRightLabel = QStringLiteral("Dataset B");

// The service of this install tree, one new connection for the call.
QCoro::Task<TalvikContract> compareThroughTheService(std::string leftRecords, std::string rightRecords,
                                                     std::string leftLabel, std::string rightLabel,
                                                     DatasetComparisonController::ProgressHandler onProgress,
                                                     std::stop_token stopToken)
{
    const LocalAnalysisClient client;
    std::vector<LocalAnalysisXPCInput> inputs{{.data = std::move(leftRecords), .label = std::move(leftLabel)},
                                              {.data = std::move(rightRecords), .label = std::move(rightLabel)}};
    auto call =
        client.execute(AnalysisOperation::compare.toStdString(), std::move(inputs), std::move(onProgress), stopToken);
    co_return co_await call;
}

using SchemaMap = std::map<std::string, TabularType>;

// The version's columns by name, lower-cased without a locale and compared as canonically
// equivalent texts, as the rule compares them. None without a schema, for a schema that is not a
// list of columns, and for one that names a column twice, which could be matched either way.
// Throws ObjectStoreError when the schema cannot be read from the store.
std::optional<SchemaMap> selectionSchemaMap(const DatasetVersionEntity& version)
{
    const std::optional<QByteArray> schema = version.schemaData();
    if (!schema)
        return std::nullopt;
    SchemaMap columns;
    try {
        const nlohmann::json list = parseJSON(std::string_view(schema->constData(), schema->size()));
        if (!list.is_array())
            return std::nullopt;
        for (const nlohmann::json& element : list) {
            const TabularColumn column = TabularColumn::fromJSON(JSONReader(element));
            if (!columns.emplace(normalizedNFC(lowercased(column.name)), column.type).second)
                return std::nullopt;
        }
    } catch (const JSONReadError&) {
        // Undecodable schema data is no schema: the rule refuses the version with its message.
        return std::nullopt;
    }
    return columns;
}

// A content hash stands for the version's rows; a version without one is named by its scope hash.
QString comparedKey(const DatasetVersionEntity& version)
{
    return version.contentHash().value_or(version.scopeHash());
}

} // namespace

QString DatasetComparisonController::sideLabel(const DatasetVersionEntity& version, const QString& fallback)
{
    if (!version.dataset())
        return fallback;
    return QStringLiteral("%1 v%2").arg(version.dataset()->name()).arg(version.versionNumber());
}

// The progress of one comparison: what the caller was shown and what the run stores, both only
// ever raised, until the run has ended.
class DatasetComparisonController::Progress {
public:
    Progress(QPointer<DatasetComparisonController> controller, std::shared_ptr<AnalysisRunEntity> run,
             ProgressHandler forward)
        : controller_(std::move(controller)), run_(std::move(run)), forward_(std::move(forward))
    {
    }

    // On the main thread.
    void apply(const TalvikProgressEvent& event)
    {
        if (ended_ || !std::isfinite(event.fraction))
            return;
        const double fraction = std::clamp(event.fraction, 0.0, 1.0);
        // After a failed save has put the stored value back, what was shown is still the floor.
        if (fraction < std::max(shown_, run_->progress()))
            return;
        shown_ = fraction;
        TalvikProgressEvent clamped = event;
        clamped.fraction = fraction;
        if (forward_)
            forward_(clamped);
        if (run_->progress() < fraction) {
            run_->raiseProgress(fraction);
            save();
        }
    }

    void end() { ended_ = true; }

    // Saves the run's context and announces a failure, as long as the controller is there.
    void save() const
    {
        const std::optional<QString> failure = saveRunContext(*run_);
        if (failure && controller_)
            emit controller_->storeFailed(*failure);
    }

private:
    QPointer<DatasetComparisonController> controller_;
    std::shared_ptr<AnalysisRunEntity> run_;
    ProgressHandler forward_;
    double shown_ = 0;
    bool ended_ = false;
};

DatasetComparisonController::DatasetComparisonController(Executor execute, QObject* parent)
    : QObject(parent), execute_(std::move(execute))
{
}

std::optional<QString>
DatasetComparisonController::selectionIssue(const std::vector<std::shared_ptr<DatasetVersionEntity>>& versions)
{
    if (versions.size() != 2)
        return tr("Choose exactly two accepted dataset versions.");
    const DatasetVersionEntity& first = *versions[0];
    const DatasetVersionEntity& second = *versions[1];
    if (first.id() == second.id())
        return tr("Choose two distinct dataset versions.");
    if (first.isAccepted() != true || second.isAccepted() != true)
        return tr("Only accepted dataset versions can be compared.");
    const std::optional<SchemaMap> firstColumns = selectionSchemaMap(first);
    const std::optional<SchemaMap> secondColumns = firstColumns ? selectionSchemaMap(second) : std::nullopt;
    if (!firstColumns || !secondColumns || *firstColumns != *secondColumns)
        return tr("Choose datasets with matching column names and compatible types.");
    return std::nullopt;
}

QCoro::Task<std::shared_ptr<AnalysisRunEntity>>
DatasetComparisonController::compare(std::shared_ptr<DatasetVersionEntity> left,
                                     std::shared_ptr<DatasetVersionEntity> right, StoreContext& context,
                                     ProgressHandler onProgress, std::stop_token stopToken)
{
    return perform(QPointer(this), execute_ ? execute_ : Executor(compareThroughTheService), std::move(left),
                   std::move(right), context, std::move(onProgress), std::move(stopToken));
}

// A static coroutine holding the controller only weakly: releasing the controller lets the run go
// on to its end and be saved.
QCoro::Task<std::shared_ptr<AnalysisRunEntity>>
DatasetComparisonController::perform(QPointer<DatasetComparisonController> controller, Executor execute,
                                     std::shared_ptr<DatasetVersionEntity> left,
                                     std::shared_ptr<DatasetVersionEntity> right, StoreContext& context,
                                     ProgressHandler onProgress, std::stop_token stopToken)
{
    if (selectionIssue({left, right}))
        throw DatasetComparisonError(DatasetComparisonError::Kind::incompatibleSelection);
    // Everything that can fail runs before the run is made, except the save, which rolls back what
    // it fails to write: a comparison that cannot start leaves nothing behind.
    std::string leftRecords = left->recordsData().toStdString();
    std::string rightRecords = right->recordsData().toStdString();
    std::string leftLabel = sideLabel(*left, kLeftLabel).toStdString();
    std::string rightLabel = sideLabel(*right, kRightLabel).toStdString();

    auto run = std::make_shared<AnalysisRunEntity>(left, comparedKey(*left) + QLatin1Char(':') + comparedKey(*right));
    run->markRunningComparison(right->id());
    context.insert(run);
    context.save();

    // Counts the run as live until this task has ended, so that no page closes it as interrupted.
    const LiveAnalysisRuns::Hold hold(run->id());
    const auto progress = std::make_shared<Progress>(controller, run, std::move(onProgress));
    const auto sink = std::make_shared<MainActorProgressSink>(
        [progress](const TalvikProgressEvent& event) { progress->apply(event); });
    bool savingCompletedRun = false;
    try {
        auto call = execute(
            std::move(leftRecords), std::move(rightRecords), std::move(leftLabel), std::move(rightLabel),
            [sink](const TalvikProgressEvent& event) { sink->receive(event); }, stopToken);
        const TalvikContract contract = co_await call;
        progress->end();
        if (contract.kind() != TalvikContractKind::datasetComparison)
            throw DatasetComparisonError(DatasetComparisonError::Kind::invalidResult);
        run->markCompleted(QByteArray::fromStdString(contract.canonicalJSON()),
                           QString::fromStdString(contract.engine().name),
                           QString::fromStdString(contract.engine().version));
        if (StoreContext* runContext = run->context()) {
            savingCompletedRun = true;
            // A failed save rolls the run back to "running" without a result; it then ends as failed.
            runContext->save();
        }
    } catch (const std::exception& failure) {
        progress->end();
        markRunEnded(*run, failure, stopToken.stop_requested());
        if (savingCompletedRun)
            // The error thrown tells of the store already; a second failure would only repeat it.
            static_cast<void>(saveRunContext(*run));
        else
            progress->save();
        throw;
    }
    co_return run;
}

std::vector<std::shared_ptr<AnalysisRunEntity>> comparisonRuns(const ResearchProject& project,
                                                               std::vector<std::shared_ptr<AnalysisRunEntity>> runs)
{
    return projectRuns(project, std::move(runs), AnalysisOperation::compare);
}

} // namespace quillbrae
