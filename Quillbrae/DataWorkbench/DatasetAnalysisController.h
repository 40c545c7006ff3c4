#pragma once

#include "Research/TalvikProgressEvent.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"

#include "Analysis/TalvikContract.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace quillbrae {

class StoreContext;

// Profiles one accepted dataset version through the local-analysis service and records it as an
// analysis run: the run is stored as "running" before the service is asked, takes each higher
// progress the service reports, and ends "completed" with the contract and its engine, or
// "cancelled" or "failed" with the error's code (the bare case name of a service error, the
// "Type.case" name of any other). A controller keeps no state between analyses; the workbench
// makes one for each.
//
// Main thread only, like the store context and the run. An analysis does not need its controller
// once it has started: it takes what it needs along, so the controller may go while the analysis
// runs on to its end. A run counts as live (LiveAnalysisRuns) until its analysis has ended, so
// that a project page showing it meanwhile does not close it as interrupted.
class DatasetAnalysisController : public QObject {
    Q_OBJECT

public:
    // Progress of the service call; may be called on any thread.
    using ProgressHandler = std::function<void(const TalvikProgressEvent&)>;
    // The analysis: the version's records (JSON) in, the validated contract out. Stopping the token
    // cancels it. The task must resume its awaiter on the main thread. Failures are exceptions
    // derived from std::exception.
    using Execute = std::function<QCoro::Task<TalvikContract>(std::string records, ProgressHandler onProgress,
                                                              std::stop_token stopToken)>;
    // Told, on the main thread, each progress value once it has been saved into the run.
    using DidPersistProgress = std::function<void(double)>;

    // Without `execute`, the service of this install tree is asked through LocalAnalysisClient for
    // a "profile" of one input labelled "dataset.json".
    explicit DatasetAnalysisController(Execute execute = {}, DidPersistProgress didPersistProgress = {},
                                       QObject* parent = nullptr);

    // Profiles the version and returns its finished run. `onProgress` is told, on the main thread
    // and in the order reported, every event whose fraction is a number, clamped to 0...1; the run
    // stores only rises. Stopping `stopToken` cancels the analysis; the run then ends "cancelled".
    //
    // Throws DatasetAnalysisError(unacceptedVersion), with nothing made, unless the version's
    // `isAccepted` is true; the store's error when the new run cannot be saved (the context is then
    // rolled back, so no run is left behind); and otherwise, once the run has ended "cancelled" or
    // "failed" and that was saved, the analysis's own error, or the store's when saving progress
    // or the completed run failed. A save of the ended run that fails is announced through
    // storeFailed; what the store then holds is the run as it was last saved, still "running",
    // which the project page closes as interrupted the next time it is shown.
    QCoro::Task<std::shared_ptr<AnalysisRunEntity>> analyze(std::shared_ptr<DatasetVersionEntity> version,
                                                            StoreContext& context, ProgressHandler onProgress = {},
                                                            std::stop_token stopToken = {});

signals:
    // Saving the end of a failed or cancelled run failed, and the context was rolled back;
    // `message` is the sentence for the user.
    void storeFailed(const QString& message);

private:
    Execute execute_;
    DidPersistProgress didPersistProgress_;
};

} // namespace quillbrae
