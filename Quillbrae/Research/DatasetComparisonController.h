#pragma once

#include "Research/DatasetComparisonError.h"
#include "Research/TalvikProgressEvent.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include "Analysis/TalvikContract.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

class StoreContext;

// Compares two accepted dataset versions through the local-analysis service and records the
// comparison as an analysis run of operation "compare", kept with the first (left) version. The
// data workbench applies the selection rule to what the user chose, starts one comparison per
// controller and shows the progress handed to it.
//
// Main thread only, and so is the store context: every change to the run and every save happens
// there. A run saves into the context it was stored in, as long as that context exists.
class DatasetComparisonController : public QObject {
    Q_OBJECT

public:
    using ProgressHandler = std::function<void(const TalvikProgressEvent&)>;
    // The service call: both versions' rows (JSON) and labels in, the validated contract out; the
    // left version is side a. Progress may be reported on any thread. Stopping the token cancels
    // the call, which then fails with LocalAnalysisError(cancelled). The task must resume its
    // awaiter on the main thread, as LocalAnalysisClient does. Failures are exceptions derived from
    // std::exception.
    using Executor = std::function<QCoro::Task<TalvikContract>(std::string leftRecords, std::string rightRecords,
                                                               std::string leftLabel, std::string rightLabel,
                                                               ProgressHandler onProgress, std::stop_token stopToken)>;

    // Without an executor, the comparison calls the service of this install tree through
    // LocalAnalysisClient, as a "compare" of the two versions' rows.
    explicit DatasetComparisonController(Executor execute = {}, QObject* parent = nullptr);

    // Nil when the versions may be compared, else the sentence to show: exactly two versions,
    // distinct, both accepted, whose schemas have the same column names (letter case aside) with
    // identical types. Column order and row counts play no part. A version whose schema names one
    // column twice (letter case aside) cannot be matched and is refused like a missing schema.
    static std::optional<QString> selectionIssue(const std::vector<std::shared_ptr<DatasetVersionEntity>>& versions);

    // How a compared version is named, to the service and on the screen: its dataset's name and its
    // number ("trial v2"), so that two versions of one dataset read apart; `fallback` for a version
    // without a dataset ("Dataset A" for the left side, "Dataset B" for the right).
    static QString sideLabel(const DatasetVersionEntity& version, const QString& fallback);

    // Compares `left` (side a) with `right` and returns the completed run.
    //
    // Throws DatasetComparisonError(incompatibleSelection) when the pair fails the selection rule,
    // and the store's errors of reading the rows and of the first save, before anything is kept:
    // a failed save has rolled the context back. Otherwise a run is saved "running" first and ends
    // "completed" (with the contract, progress 1 and the engine) or "cancelled" / "failed" (with
    // the error's code, its last progress and no result), and the error that ended it is thrown:
    // the service's LocalAnalysisError, DatasetComparisonError(invalidResult) for a contract that
    // is no comparison, or the store's error when the completed run could not be saved; that run
    // is then stored "failed", never with a result.
    //
    // Each progress event reaches `onProgress` on the main thread with its fraction clamped to
    // 0...1, never below what was shown or stored before; events that are not finite, and events
    // that arrive after the run has ended, are dropped. Stopping `stopToken` cancels the service
    // call; the run then ends "cancelled".
    QCoro::Task<std::shared_ptr<AnalysisRunEntity>> compare(std::shared_ptr<DatasetVersionEntity> left,
                                                            std::shared_ptr<DatasetVersionEntity> right,
                                                            StoreContext& context, ProgressHandler onProgress,
                                                            std::stop_token stopToken = {});

signals:
    // A save that compare() does not throw (of progress, or of a run that ended without a
    // result) failed and was rolled back; `message` is the sentence for the user.
    void storeFailed(const QString& message);

private:
    class Progress;

    static QCoro::Task<std::shared_ptr<AnalysisRunEntity>>
    perform(QPointer<DatasetComparisonController> controller, Executor execute,
            std::shared_ptr<DatasetVersionEntity> left, std::shared_ptr<DatasetVersionEntity> right,
            StoreContext& context, ProgressHandler onProgress, std::stop_token stopToken);

    Executor execute_;
};

// The project's comparison runs (operation "compare", whose left version's dataset belongs to the
// project), newest first.
std::vector<std::shared_ptr<AnalysisRunEntity>> comparisonRuns(const ResearchProject& project,
                                                               std::vector<std::shared_ptr<AnalysisRunEntity>> runs);

} // namespace quillbrae
