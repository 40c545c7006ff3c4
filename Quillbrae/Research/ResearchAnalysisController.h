#pragma once

#include "Research/LiveAnalysisRuns.h"
#include "Research/MainActorProgressSink.h"
#include "Research/TalvikProgressEvent.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/ResearchProject.h"

#include "Analysis/TalvikContract.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

class StoreContext;

// Why an analysis of a project's citations did not start. `description()` is the sentence the user
// is shown.
class ResearchAnalysisError final : public std::exception {
public:
    enum class Kind { emptyProject };

    explicit ResearchAnalysisError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;
    std::string_view description() const noexcept;

    friend bool operator==(const ResearchAnalysisError&, const ResearchAnalysisError&) = default;

private:
    Kind kind_;
};

// Profiles a project's citation scope through the local-analysis service. One analysis stores the
// scope as an accepted "citationRecords" version of the project's one citation dataset (an unchanged
// scope reuses its version, a new one takes the next number), records a run, and sends the scope's
// records to the service (as citationAnalysisRowsJSON flattens them), so that the profile's columns
// are the citation fields the page drills into. The version keeps the projection's table, which
// the studio charts. The returned contract is kept with the run. One controller runs one analysis
// at a time; a page holds one and shows what it publishes.
//
// Main thread only, and so is the store context: every change to an entity and every save happens
// there. A run saves into the context it was stored in, as long as that context exists.
class ResearchAnalysisController : public QObject {
    Q_OBJECT

public:
    // Progress of the service call; may be called on any thread.
    using ProgressHandler = std::function<void(const TalvikProgressEvent&)>;
    // The service call of one run: the scope's rows (JSON) in, the validated contract out. Stopping the
    // token cancels the call, which then fails with LocalAnalysisError(cancelled). The task must
    // resume its awaiter on the main thread, as LocalAnalysisClient does. Failures are exceptions
    // derived from std::exception.
    using Executor = std::function<QCoro::Task<TalvikContract>(std::string rows, ProgressHandler onProgress,
                                                               std::stop_token stopToken)>;

    // Without an executor, each run calls the service of this install tree through
    // LocalAnalysisClient, as a "profile" of one input labelled "citations.json".
    explicit ResearchAnalysisController(Executor execute = {}, QObject* parent = nullptr);

    // The last progress shown for the current or last run: the start event, then what the service
    // reported (never lower than before, clamped to 0...1), then the completion event.
    const std::optional<TalvikProgressEvent>& progress() const { return progress_; }
    // From the start of a run until it has finished.
    bool running() const { return running_; }
    // The run started last; kept after it has finished.
    const std::shared_ptr<AnalysisRunEntity>& latestRun() const { return latestRun_; }

    // Stores the scope's version and a "running" run, saves, and starts the run's service call;
    // returns once the call is under way. Does nothing while a run is going. Throws
    // ResearchAnalysisError(emptyProject) when the scope has no citation, and the errors of the
    // scope, the rows and the store, before anything is saved: a failed start leaves no dataset,
    // version or run behind, in the store or pending in the context. Failures of the service call
    // end the run ("failed" or "cancelled", with the error's code) and never reach the caller.
    void analyze(const std::shared_ptr<ResearchProject>& project, StoreContext& context);

    // Cancels the run in flight, if any: it ends "cancelled" once the service call has given up.
    void cancel();

    // Closes the project's runs that are still "pending" or "running" but that no task of this
    // process carries out any more (an earlier launch ended during them): each becomes "failed"
    // with the code "interrupted". Does nothing while this controller's own run is in flight. A
    // store that cannot be read counts as having no such run; a failed save is announced through
    // storeFailed. Never throws.
    void recoverInterruptedRuns(const ResearchProject& project, StoreContext& context);

signals:
    void progressChanged();
    void runningChanged();
    void latestRunChanged();
    // A save made in the background (progress, the end of a run, recovery) failed and was rolled
    // back; `message` is the sentence for the user.
    void storeFailed(const QString& message);

private:
    // The task of one run: the service call, then the run's end. Holds the controller only
    // weakly, so releasing the controller lets the run go on to its end and be saved.
    static QCoro::Task<> perform(QPointer<ResearchAnalysisController> controller, Executor execute, std::string rows,
                                 std::shared_ptr<MainActorProgressSink> sink, std::shared_ptr<AnalysisRunEntity> run,
                                 std::stop_token stopToken, LiveAnalysisRuns::Hold hold);

    void applyProgress(const std::shared_ptr<AnalysisRunEntity>& run, const TalvikProgressEvent& event);
    // Publishes the end of the run: the completion event when it completed, then not running.
    void finished(const AnalysisRunEntity& run);
    // Saves the context the run lives in, if that still exists. A failed save has rolled the
    // context back; it is announced when the controller is still there to announce it.
    static void saveInBackground(const QPointer<ResearchAnalysisController>& controller, const AnalysisRunEntity& run);

    void publishProgress(TalvikProgressEvent event);

    Executor execute_;
    std::optional<TalvikProgressEvent> progress_;
    bool running_ = false;
    std::shared_ptr<AnalysisRunEntity> latestRun_;
    // The run in flight, cancelled through it; present from its start until it has finished.
    std::optional<std::stop_source> task_;
};

} // namespace quillbrae
