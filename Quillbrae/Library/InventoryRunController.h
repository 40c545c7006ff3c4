#pragma once

#include "Foundation/BatchBoundTaskController.h"
#include "Library/InventoryEnvironment.h"

#include "Citation/Citation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>
#include <vector>

namespace quillbrae {

class BatchEntity;

// How an outcome reads in the inventory's result line: a success, a failure or neither.
enum class InventoryResultTone { success, failure, neutral };

// The long runs an inventory screen starts on a batch: the catalog lookups with their progress,
// the resolution of the documents that still need review, the consolidation into the library and
// the export of the accepted citations. Each run ends in one outcome (`finished`) or one failure
// worded for the user (`failed`); cancelling a run is an outcome too.
//
// The lookup run and the resolution run each belong to a BatchBoundTaskController bound to the
// batch they started on; the controller's end cancels both. A run holds the controller only
// weakly, so it may end after the controller is gone: it then reports nothing. The consolidation
// run and the export are held by nobody and go on to their end.
// Main thread only.
class InventoryRunController : public QObject {
    Q_OBJECT

public:
    // `environment` outlives the controller.
    explicit InventoryRunController(const InventoryEnvironment& environment, QObject* parent = nullptr);
    // Cancels the lookup run and the resolution run.
    ~InventoryRunController() override;

    bool isConsolidating() const { return isConsolidating_; }
    bool isEnriching() const { return isEnriching_; }
    bool isResolvingRemote() const { return isResolvingRemote_; }
    bool isBusy() const { return isEnriching_ || isResolvingRemote_ || isConsolidating_; }
    double enrichmentProgress() const { return enrichmentProgress_; }
    // "Checking catalogs… 3 of 20" while a lookup run is under way; with `atItsEnd`, as it will read
    // once every lookup has finished.
    QString lookupProgressText(bool atItsEnd = false) const;
    BatchBoundTaskController& enrichmentController() { return enrichmentController_; }
    BatchBoundTaskController& resolutionController() { return resolutionController_; }
    // No run is under way and online lookups are on.
    bool canRerunLookups() const;

    // Cancels a lookup run or a resolution run bound to any batch but this one.
    void cancelRunsNotOf(const QUuid& batchID);
    // Starts the catalog lookup run unless one is held already or online lookups are off.
    void rerunLookups(std::shared_ptr<BatchEntity> batch);
    void cancelLookup();
    // Starts the resolution run, its pipeline built from the settings as they are now, unless one
    // is held already.
    void resolve(std::shared_ptr<BatchEntity> batch);
    void stopResolution();
    // Asks for the library folder, then copies the batch's accepted documents into it.
    QCoro::Task<> consolidate(std::shared_ptr<BatchEntity> batch);
    // Writes the citations to the file the save panel names: the rendered text as UTF-8, written
    // beside the file and renamed over it once complete, so that a failed export leaves the file
    // as it was.
    QCoro::Task<> exportCitations(QString suggestedName, CitationExportFormat format, std::vector<Citation> citations);

    // Progress of the catalog lookup run; it never moves back within a run.
    void updateLookupProgress(int completed, int total);

signals:
    // A run started or ended, or its progress moved.
    void changed();
    // A run ended with this outcome.
    void finished(const QString& outcome, InventoryResultTone tone);
    // A run failed; `description` is worded for the user.
    void failed(const QString& description);

private:
    // Sets one of the run flags for as long as a run lasts, if the controller is still there.
    class RunFlag {
    public:
        RunFlag(QPointer<InventoryRunController> runs, bool InventoryRunController::*flag);
        ~RunFlag();
        RunFlag(const RunFlag&) = delete;
        RunFlag& operator=(const RunFlag&) = delete;

    private:
        QPointer<InventoryRunController> runs_;
        bool InventoryRunController::*flag_;
    };

    static QCoro::Task<> runCatalogLookups(QPointer<InventoryRunController> runs, StoreContext& context,
                                           CatalogClients catalogs, std::shared_ptr<BatchEntity> batch,
                                           std::stop_token stopToken);
    static QCoro::Task<> resolveRemainingDocuments(QPointer<InventoryRunController> runs, ResolutionPipeline pipeline,
                                                   std::shared_ptr<BatchEntity> batch, std::stop_token stopToken);
    static QCoro::Task<> runConsolidation(QPointer<InventoryRunController> runs, InventorySheets sheets,
                                          std::shared_ptr<BatchEntity> batch, AppSettings& settings);
    static QCoro::Task<> runExport(QPointer<InventoryRunController> runs, InventorySheets sheets,
                                   std::shared_ptr<FileOperations> files, QString suggestedName,
                                   CitationExportFormat format, std::vector<Citation> citations);

    void setFlag(bool InventoryRunController::*flag, bool value);

    const InventoryEnvironment& environment_;
    BatchBoundTaskController enrichmentController_;
    BatchBoundTaskController resolutionController_;
    bool isConsolidating_ = false;
    bool isEnriching_ = false;
    bool isResolvingRemote_ = false;
    double enrichmentProgress_ = 0;
    int lookupsCompleted_ = 0;
    int lookupsTotal_ = 0;
};

} // namespace quillbrae
