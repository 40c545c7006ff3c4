#pragma once

#include "Foundation/LiveStoreQuery.h"
#include "Research/DatasetComparisonController.h"
#include "Research/TalvikProgressEvent.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>
#include <vector>

namespace quillbrae {

class StoreContext;

// The comparison of two accepted dataset versions as the data workbench keeps it: the versions the
// user chose (never more than two), the comparison in flight with its last progress, the run shown
// with its chosen column, and the project's earlier comparisons. The run itself is carried out and
// stored by DatasetComparisonController.
//
// The values of one column in both versions are taken from the versions' rows off the main thread,
// once per shown run and column, and kept: the panel redraws from what was kept and never reads
// the rows again.
//
// Main thread only, like the store context. A comparison in flight holds the session through a
// guard pointer; going away stops it.
class DatasetComparisonSession final : public QObject {
    Q_OBJECT

public:
    using Versions = std::vector<std::shared_ptr<DatasetVersionEntity>>;

    // The values of one column in both versions of a run, as the column form shows them.
    struct ColumnValues {
        enum class State {
            reading, // being taken from the rows
            ready,
            undecodable, // a version's rows cannot be read, or one of them lacks the column
        };
        State state = State::reading;
        QStringList left; // one text per row of the left version, in row order
        QStringList right;
    };

    // `acceptedVersions` gives the project's accepted tabular versions, newest first; `allVersions`
    // is every version of the store and `allRuns` every analysis run, newest first. Both must
    // outlive the session, as must the context. Without `execute`, comparisons call the
    // local-analysis service.
    DatasetComparisonSession(std::shared_ptr<ResearchProject> project, StoreContext& context,
                             std::function<Versions()> acceptedVersions,
                             const LiveStoreQuery<DatasetVersionEntity>& allVersions,
                             const LiveStoreQuery<AnalysisRunEntity>& allRuns,
                             DatasetComparisonController::Executor execute, QObject* parent = nullptr);
    // Stops the comparison in flight, which then ends "cancelled".
    ~DatasetComparisonSession() override;

    // The choice of versions to compare.
    bool isChosen(const QUuid& versionID) const { return selection_.contains(versionID); }
    // Choosing a third version changes nothing. Gives whether the version is chosen afterwards.
    bool setChosen(const QUuid& versionID, bool chosen);
    // The chosen versions among the accepted ones, newest first: the first is compared (as the
    // left side) with the second.
    Versions chosenVersions() const;
    // What stands in the way of comparing the chosen versions; none when they can be compared.
    std::optional<QString> selectionIssue() const;
    // The line that says whether the chosen versions can be compared.
    QString readiness() const;

    // While true, a comparison is in flight; it can be stopped but no other started.
    bool isComparing() const { return task_.has_value(); }
    // The last progress of the latest comparison, kept after it has ended.
    const std::optional<TalvikProgressEvent>& progress() const { return progress_; }
    // Compares the chosen versions, if they are exactly two. Does nothing while a comparison runs.
    void startComparison();
    // Asks the comparison in flight to stop; it ends, as cancelled, when it notices.
    void cancelComparison();

    // The run whose result is shown; none before any.
    const std::shared_ptr<AnalysisRunEntity>& shownRun() const { return shownRun_; }
    // Shows a run of the history, as its summary.
    void openComparison(std::shared_ptr<AnalysisRunEntity> run);
    // The column whose values are shown side by side; none shows the summary.
    const std::optional<QString>& selectedColumn() const { return selectedColumn_; }
    void selectColumn(std::optional<QString> column);
    // The run's left and right versions, when the run names both and the right one is in the store.
    std::optional<std::pair<std::shared_ptr<DatasetVersionEntity>, std::shared_ptr<DatasetVersionEntity>>>
    comparedVersions(const AnalysisRunEntity& run) const;
    // The values of the column in the run's two versions; the first call for a run and column starts
    // reading them and gives the `reading` state until columnValuesChanged().
    const ColumnValues& columnValues(const AnalysisRunEntity& run, const QString& column);

    // The project's comparison runs, newest first, whatever their status.
    std::vector<std::shared_ptr<AnalysisRunEntity>> history() const;

    // The workbench came into view: without a shown run, the project's newest comparison is shown.
    void appeared();
    // The workbench left the view: the comparison in flight is asked to stop.
    void disappeared();

signals:
    void selectionChanged();
    // A comparison started or ended, or its progress moved.
    void comparingChanged();
    // Another run is shown, or another column of it.
    void shownRunChanged();
    // The stored runs changed.
    void historyChanged();
    void columnValuesChanged();
    // Something failed that the user is to be told, in this sentence.
    void failed(const QString& message);

private:
    using ColumnKey = std::pair<QUuid, QString>;

    static QCoro::Task<> runComparison(QPointer<DatasetComparisonSession> session,
                                       DatasetComparisonController::Executor execute,
                                       std::shared_ptr<DatasetVersionEntity> left,
                                       std::shared_ptr<DatasetVersionEntity> right, StoreContext& context,
                                       QUuid operationID, std::stop_token stopToken);
    static QCoro::Task<> readColumnValues(QPointer<DatasetComparisonSession> session, ColumnKey key,
                                          QByteArray leftRecords, QByteArray rightRecords);

    void applyProgress(const TalvikProgressEvent& event, const QUuid& operationID);
    void finishComparison(std::shared_ptr<AnalysisRunEntity> run);

    std::shared_ptr<ResearchProject> project_;
    StoreContext& context_;
    std::function<Versions()> acceptedVersions_;
    const LiveStoreQuery<DatasetVersionEntity>& allVersions_;
    DatasetComparisonController::Executor execute_;
    const LiveStoreQuery<AnalysisRunEntity>& allRuns_;

    std::set<QUuid> selection_;
    // The comparison in flight, stopped through it; present until the run has ended.
    std::optional<std::stop_source> task_;
    // Which comparison is the current one, so that nothing of an earlier one is taken.
    QUuid operationID_;
    std::optional<TalvikProgressEvent> progress_;
    std::shared_ptr<AnalysisRunEntity> shownRun_;
    std::optional<QString> selectedColumn_;
    std::map<ColumnKey, ColumnValues> columnValues_;
};

} // namespace quillbrae
