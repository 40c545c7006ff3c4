/*
 * Keeps the user's choice of at most two accepted dataset versions, runs their comparison, and
 * holds the run that is shown along with its column values. A comparison runs as a coroutine that
 * nobody awaits. It reaches the session only through a guard pointer, and its progress is taken
 * only while its operation ID is the current one. When it ends, finishComparison clears the stop
 * source and shows the new run. Column values are cached per run ID and column: the records are
 * read from the store on the main thread, then parsed off it, and the cache entry is filled in
 * when parsing finishes.
 */
#include "DataWorkbench/DatasetComparisonSession.h"

#include "DataWorkbench/AnalysisFailureDescription.h"
#include "Foundation/OffMainThread.h"
#include "Research/DatasetComparisonResultModel.h"
#include "ResearchEntities/DatasetEntity.h"

#include <algorithm>

namespace quillbrae {
namespace {

// The texts of the column at its key in every row, or none when the rows lack the column.
std::optional<QStringList> valuesOf(const ComparisonDetailTable& table, const QString& column)
{
    // Looks up the column's position by name and takes that cell from each row. For example, with
    // names ["id","age"] and column "age", it takes the second cell of every row.
    const qsizetype position = table.columnNames.indexOf(column);
    if (position < 0)
        return std::nullopt;
    QStringList values;
    values.reserve(table.rows.size());
    for (const QStringList& row : table.rows)
        values.append(row.at(position));
    return values;
}

} // namespace

DatasetComparisonSession::DatasetComparisonSession(std::shared_ptr<ResearchProject> project, StoreContext& context,
                                                   std::function<Versions()> acceptedVersions,
                                                   const LiveStoreQuery<DatasetVersionEntity>& allVersions,
                                                   const LiveStoreQuery<AnalysisRunEntity>& allRuns,
                                                   DatasetComparisonController::Executor execute, QObject* parent)
    : QObject(parent), project_(std::move(project)), context_(context), acceptedVersions_(std::move(acceptedVersions)),
      allVersions_(allVersions), execute_(std::move(execute)), allRuns_(allRuns)
{
    // Any change to the stored runs is passed on as historyChanged, so the history list can be
    // rebuilt.
    connect(&allRuns_, &LiveStoreQueryBase::changed, this, &DatasetComparisonSession::historyChanged);
}

DatasetComparisonSession::~DatasetComparisonSession()
{
    // The session is going away, so after the stop the coroutine finds its guard pointer null and
    // ends without touching the session.
    if (task_)
        task_->request_stop();
}

bool DatasetComparisonSession::setChosen(const QUuid& versionID, bool chosen)
{
    // A request that changes nothing gives back the current state and emits no signal.
    if (chosen == isChosen(versionID))
        return chosen;
    // A third choice is refused: the result is false and the selection stays as it was.
    if (chosen && selection_.size() >= 2)
        return false;
    if (chosen)
        selection_.insert(versionID);
    else
        selection_.erase(versionID);
    emit selectionChanged();
    return chosen;
}

DatasetComparisonSession::Versions DatasetComparisonSession::chosenVersions() const
{
    Versions chosen;
    // The order comes from acceptedVersions_, not from the order of choosing. Chosen IDs that are
    // no longer accepted are left out.
    for (const auto& version : acceptedVersions_()) {
        if (isChosen(version->id()))
            chosen.push_back(version);
    }
    return chosen;
}

std::optional<QString> DatasetComparisonSession::selectionIssue() const
{
    return DatasetComparisonController::selectionIssue(chosenVersions());
}

QString DatasetComparisonSession::readiness() const
{
    // chosen[0] and chosen[1] are read only after selectionIssue has raised nothing.
    if (const std::optional<QString> issue = selectionIssue())
        return *issue;
    const Versions chosen = chosenVersions();
    return tr("Ready to compare %1 with %2.")
        .arg(DatasetComparisonController::sideLabel(*chosen[0], tr("Dataset A")),
             DatasetComparisonController::sideLabel(*chosen[1], tr("Dataset B")));
}

void DatasetComparisonSession::startComparison()
{
    const Versions chosen = chosenVersions();
    // Starts only with exactly two versions and no comparison already in flight.
    if (chosen.size() != 2 || task_)
        return;
    // Progress is reset so that the last event of an earlier comparison is not shown as this
    // one's.
    progress_ = TalvikProgressEvent{
        .event = "progress", .phase = "launch", .fraction = 0, .message = tr("Starting comparison").toStdString()};
    // The progress callback captures this new ID, so applyProgress drops late events from an
    // earlier comparison.
    operationID_ = QUuid::createUuid();
    // task_ is set before comparingChanged, so listeners see isComparing() as true.
    task_.emplace();
    emit comparingChanged();
    // The run ends on its own; its frame is released when it does.
    runComparison(this, execute_, chosen[0], chosen[1], context_, operationID_, task_->get_token());
}

QCoro::Task<> DatasetComparisonSession::runComparison(QPointer<DatasetComparisonSession> session,
                                                      DatasetComparisonController::Executor execute,
                                                      std::shared_ptr<DatasetVersionEntity> left,
                                                      std::shared_ptr<DatasetVersionEntity> right,
                                                      StoreContext& context, QUuid operationID,
                                                      std::stop_token stopToken)
{
    // Nobody awaits this task: every outcome ends here. The controller lives as long as the
    // comparison; what it announces reaches the session only while the session is there.
    DatasetComparisonController controller(std::move(execute));
    // The controller's store failures reach the session's failed signal while both exist.
    QObject::connect(&controller, &DatasetComparisonController::storeFailed, session.data(),
                     &DatasetComparisonSession::failed);
    std::shared_ptr<AnalysisRunEntity> run;
    std::optional<QString> failure;
    try {
        auto comparing = controller.compare(
            std::move(left), std::move(right), context,
            [session, operationID](const TalvikProgressEvent& event) {
                if (session)
                    session->applyProgress(event, operationID);
            },
            stopToken);
        // Both failure and cancellation come back as exceptions. A stop that was requested counts
        // as cancellation, and no message is shown for it.
        run = co_await comparing;
    } catch (const std::exception& error) {
        // A comparison the user stopped ends without a word; its run tells it was cancelled.
        if (!stopToken.stop_requested())
            failure = localizedAnalysisDescription(error);
    }
    // The session may have been destroyed during the await; in that case nothing more is done.
    if (!session)
        co_return;
    // The failure message is sent before finishComparison, so listeners get it before the
    // comparingChanged it emits.
    if (failure)
        emit session->failed(*failure);
    // Called even when run is null, so that task_ is cleared and a new comparison can start.
    session->finishComparison(std::move(run));
}

void DatasetComparisonSession::applyProgress(const TalvikProgressEvent& event, const QUuid& operationID)
{
    if (!task_ || operationID != operationID_)
        return;
    progress_ = event;
    emit comparingChanged();
}

void DatasetComparisonSession::finishComparison(std::shared_ptr<AnalysisRunEntity> run)
{
    // Cleared before the signals are emitted, so isComparing() is already false when listeners
    // react.
    task_.reset();
    // A failed or cancelled comparison with no run leaves the previous shown run in place.
    if (run) {
        shownRun_ = std::move(run);
        emit shownRunChanged();
    }
    emit comparingChanged();
}

void DatasetComparisonSession::cancelComparison()
{
    if (task_)
        task_->request_stop();
}

void DatasetComparisonSession::openComparison(std::shared_ptr<AnalysisRunEntity> run)
{
    shownRun_ = std::move(run);
    // Opening a run always returns to its summary, even when the same run is opened again.
    selectedColumn_.reset();
    emit shownRunChanged();
}

void DatasetComparisonSession::selectColumn(std::optional<QString> column)
{
    if (column == selectedColumn_)
        return;
    selectedColumn_ = std::move(column);
    emit shownRunChanged();
}

std::optional<std::pair<std::shared_ptr<DatasetVersionEntity>, std::shared_ptr<DatasetVersionEntity>>>
DatasetComparisonSession::comparedVersions(const AnalysisRunEntity& run) const
{
    // The left version comes from the run itself; the right one must be found by ID among all
    // versions in the store.
    if (!run.datasetVersion() || !run.comparisonVersionID())
        return std::nullopt;
    const auto& versions = allVersions_.objects();
    const auto right = std::ranges::find_if(
        versions, [&](const auto& version) { return version->id() == *run.comparisonVersionID(); });
    if (right == versions.end())
        return std::nullopt;
    return std::pair(run.datasetVersion(), *right);
}

const DatasetComparisonSession::ColumnValues& DatasetComparisonSession::columnValues(const AnalysisRunEntity& run,
                                                                                     const QString& column)
{
    const ColumnKey key(run.id(), column);
    if (const auto found = columnValues_.find(key); found != columnValues_.end())
        return found->second;
    // operator[] inserts an entry in the reading state before the read begins, so calls made
    // meanwhile return it and start no second read. std::map keeps the reference valid.
    ColumnValues& values = columnValues_[key];
    const auto versions = comparedVersions(run);
    if (!versions) {
        // An undecodable result is cached for this key and never read again.
        values.state = ColumnValues::State::undecodable;
        return values;
    }
    // The store is read here, on the main thread; only the rows are taken apart on another.
    QByteArray leftRecords;
    QByteArray rightRecords;
    try {
        leftRecords = versions->first->recordsData();
        rightRecords = versions->second->recordsData();
    } catch (const std::exception&) {
        // Rows the store cannot give are shown as rows that cannot be decoded.
        values.state = ColumnValues::State::undecodable;
        return values;
    }
    // The reading ends on its own; its frame is released when it does.
    readColumnValues(this, key, std::move(leftRecords), std::move(rightRecords));
    return values;
}

QCoro::Task<> DatasetComparisonSession::readColumnValues(QPointer<DatasetComparisonSession> session, ColumnKey key,
                                                         QByteArray leftRecords, QByteArray rightRecords)
{
    ColumnValues values;
    // The lambda owns its captured column and byte arrays, so it does not depend on the session
    // while it runs off the main thread.
    auto read = [column = key.second, leftRecords = std::move(leftRecords),
                 rightRecords = std::move(rightRecords)]() -> ColumnValues {
        const auto valuesIn = [&](const QByteArray& records) -> std::optional<QStringList> {
            try {
                return valuesOf(comparisonDetailRows(std::string_view(records.constData(), records.size())), column);
            } catch (const std::exception&) {
                // Rows that are not a list of objects have no values to show; the panel says so.
                return std::nullopt;
            }
        };
        std::optional<QStringList> left = valuesIn(leftRecords);
        // The right records are parsed only when the left ones worked.
        std::optional<QStringList> right = left ? valuesIn(rightRecords) : std::nullopt;
        if (!left || !right)
            return {.state = ColumnValues::State::undecodable};
        return {.state = ColumnValues::State::ready, .left = std::move(*left), .right = std::move(*right)};
    };
    values = co_await offMainThread(std::move(read));
    if (!session)
        co_return;
    // Overwrites the reading entry in place, so a reference handed out earlier now sees the final
    // state.
    session->columnValues_[key] = std::move(values);
    emit session->columnValuesChanged();
}

std::vector<std::shared_ptr<AnalysisRunEntity>> DatasetComparisonSession::history() const
{
    // comparisonRuns picks out this project's comparison runs from all runs.
    return comparisonRuns(*project_, allRuns_.objects());
}

void DatasetComparisonSession::appeared()
{
    // A run the user already opened stays shown.
    if (shownRun_)
        return;
    const auto runs = history();
    if (runs.empty())
        return;
    // The front of the history is the newest run.
    shownRun_ = runs.front();
    emit shownRunChanged();
}

void DatasetComparisonSession::disappeared()
{
    // Leaving the view stops the comparison but keeps the shown run and the selection.
    cancelComparison();
}

} // namespace quillbrae
