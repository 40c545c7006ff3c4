#pragma once

#include "Foundation/BatchBoundTaskController.h"
#include "Library/InventoryDocuments.h"
#include "Library/InventorySheets.h"
#include "Library/LikelyDuplicateCounter.h"
#include "Resolution/CatalogClients.h"
#include "Resolution/ResolutionPipeline.h"

#include "Citation/Citation.h"
#include "Citation/FoundationModelGate.h"
#include "Platform/SystemFileOperations.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QSettings;

namespace quillbrae {

class AppSettings;
class BatchEntity;
class StoreChangeNotifier;
class StoreContext;

// What the window that hosts an inventory screen provides: its store context (the screen saves
// through it after every decision), the store's change signal (the screen reads the batch again
// after every save), the user settings, the sheets other parts of the app build, and the services
// the runs use. The context, the notifier, the settings and their store must outlive the screen
// and its runs.
struct InventoryEnvironment {
    StoreContext& context;
    StoreChangeNotifier& storeChanges;
    AppSettings& settings;
    // The app's settings store, which keeps the hosted gateway's daily allowance; the one the
    // settings are read from.
    QSettings& defaults;
    InventorySheets sheets = {};
    // Where the catalog lookups go.
    CatalogClients catalogs = CatalogClients::standard();
    // The resolution pipeline, built from the settings as they are when asked.
    std::function<ResolutionPipeline(StoreContext&, const AppSettings&)> makePipeline =
        [&defaults = defaults](StoreContext& context, const AppSettings& settings) {
            return ResolutionPipeline::standard(context, settings, defaults);
        };
    // Asked anew each time the screen decides whether to show the on-device note.
    std::function<FoundationModelGate::Status()> modelStatus = [] { return FoundationModelGate::status(); };
    // What the export writes its file through.
    std::shared_ptr<FileOperations> fileOperations = std::make_shared<SystemFileOperations>();
};

// The state and logic of the inventory screen of one batch, without a widget: what it shows (the
// counts, the notices, the rows under the filter, search and sort, which controls can act and
// why not), the decisions on documents, the sheets it asks to show, its single error alert and
// its result line, and the catalog lookup, resolution and consolidation runs.
//
// The lookup run and the resolution run each belong to a BatchBoundTaskController bound to the
// batch shown when they started; showing another batch cancels a run of the batch shown before,
// and the model's end cancels both. A run holds the model only weakly, so it may end after the
// model is gone: it then reports nothing. The consolidation run is held by nobody and goes on to
// its end.
//
// The model reads the batch's documents again after every save of the store and after each of
// its own decisions, whether the save worked or not (a failed save rolls the context back).
// Main thread only.
class InventoryViewModel : public QObject {
    Q_OBJECT

public:
    using Documents = InventoryDocuments::Documents;

    // Whether a control can act now, and the help text it carries either way.
    struct Control {
        bool isEnabled = false;
        QString help;

        friend bool operator==(const Control&, const Control&) = default;
    };

    // Which of the decisions apply to a list of documents.
    struct DecisionChoices {
        bool accept = false; // the list is not empty
        bool dismiss = false; // the list is not empty
        bool reinstate = false; // some document of the list is dismissed
        bool review = false; // the list holds exactly one document

        friend bool operator==(const DecisionChoices&, const DecisionChoices&) = default;
    };

    // `onOpenReviewQueue` asks the host window to show its review queue.
    InventoryViewModel(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                       InventoryEnvironment environment, QObject* parent = nullptr);
    // Cancels the lookup run and the resolution run.
    ~InventoryViewModel() override;

    const std::shared_ptr<BatchEntity>& batch() const { return batch_; }
    // Shows another batch in the same screen: a run bound to any other batch is cancelled, and
    // nothing else is reset (selection, search, filter, sort, note and texts stay).
    void setBatch(std::shared_ptr<BatchEntity> batch);
    const InventorySheets& sheets() const { return environment_.sheets; }
    StoreContext& context() const { return environment_.context; }

    // Reads the batch's documents again.
    void refresh();

    // The state of the screen.
    bool isConsolidating() const { return isConsolidating_; }
    bool isEnriching() const { return isEnriching_; }
    double enrichmentProgress() const { return enrichmentProgress_; }
    // "Checking catalogs… 3 of 20" while a lookup run is under way; with `atItsEnd`, as it will read
    // once every lookup has finished.
    QString lookupProgressText(bool atItsEnd = false) const;
    bool isResolvingRemote() const { return isResolvingRemote_; }
    BatchBoundTaskController& enrichmentController() { return enrichmentController_; }
    BatchBoundTaskController& resolutionController() { return resolutionController_; }
    bool showRemoteConsent() const { return showRemoteConsent_; }
    bool showConsolidateSheet() const { return showConsolidateSheet_; }
    bool showRenameSheet() const { return showRenameSheet_; }
    bool showDuplicatesSheet() const { return showDuplicatesSheet_; }
    bool showOnlyNeedsAttention() const { return showOnlyNeedsAttention_; }
    bool dismissedModelNote() const { return dismissedModelNote_; }
    const std::shared_ptr<DocumentEntity>& reviewingDocument() const { return reviewingDocument_; }
    const QSet<QUuid>& selection() const { return selection_; }
    const std::optional<QString>& summary() const { return summary_; }
    // How the result line reads: a success, a failure or an outcome that is neither.
    enum class ResultTone { success, failure, neutral };
    ResultTone summaryTone() const { return summaryTone_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QString& searchText() const { return searchText_; }
    const std::optional<InventorySortOrder>& sortOrder() const { return sortOrder_; }

    // Values derived from the batch.
    int needsReviewCount() const { return documents_.needsReviewCount(); }
    int acceptedCount() const { return documents_.acceptedCount(); }
    bool isBusy() const { return isEnriching_ || isResolvingRemote_ || isConsolidating_; }
    // The documents whose ids are selected, in the batch's order.
    Documents selectedDocuments() const;
    // Both leave dismissed documents out, so that the notices clear once the copies are dismissed.
    int exactDuplicateCount() const { return documents_.exactDuplicateCount(); }
    // Counted on a pool thread; the last count until a new one is ready.
    int likelyDuplicateGroupCount() const { return likelyDuplicates_.count(); }
    bool isCountingLikelyDuplicates() const { return likelyDuplicates_.isCounting(); }
    InventoryCounts inventoryCounts() const { return documents_.counts(); }
    // The accepted documents in the order of their paths.
    Documents acceptedBatchDocuments() const { return documents_.acceptedDocuments(); }
    // The table's rows.
    const Documents& visibleDocuments() const { return visible_; }
    // The on-device model cannot be used and the user has not closed the note.
    bool showsModelNote() const;

    // The header.
    void setBatchName(const QString& name);
    // Saves a changed name once the field is left, and says so should the save fail.
    void saveBatchName();
    Control renameControl() const;
    Control consolidateControl() const;
    Control resolveControl() const;
    Control exportControl() const;
    QString moreHelp() const;
    bool canRerunLookups() const;
    void requestRename();
    void requestConsolidation();
    void requestResolution();
    // Starts the catalog lookup run unless one is held already or online lookups are off.
    void rerunLookups();
    void cancelLookup();
    void stopResolution();
    // Exports the accepted citations, in the order of their paths, to the file the save panel
    // names: the rendered text as UTF-8, written beside the file and renamed over it once
    // complete, so that a failed export leaves the file as it was. Its outcome shows only in the
    // result line or the alert.
    QCoro::Task<> exportAccepted(CitationExportFormat format);

    // The summary filter bar and the note.
    Control needsAttentionControl() const;
    void toggleNeedsAttention();
    void showAllDocuments();
    // The duplicate notices.
    bool offersDuplicates() const { return environment_.sheets.offersDuplicates(); }
    void requestDuplicates();
    void dismissModelNote();
    void setSearchText(const QString& text);
    // The search text without blanks (spaces and tabs) at either end.
    QString trimmedSearchText() const;

    // The selection bar, the table and its menu.
    static DecisionChoices choicesFor(const Documents& documents);
    bool canAcceptAllVerified() const { return documents_.hasVerifiedWaiting(); }
    // "n results" while a search is active.
    std::optional<QString> resultCountText() const;
    void setSelection(QSet<QUuid> selection);
    void setSortOrder(std::optional<InventorySortOrder> sortOrder);
    void acceptDocuments(const Documents& documents);
    void dismissDocuments(const Documents& documents);
    void reinstateDocuments(const Documents& documents);
    void openEditor(const Documents& documents);
    void acceptAllVerified();
    void selectAllVisible();
    void clearSelection();
    // The visible documents among the ids, in the order of the rows.
    Documents menuTargets(const QSet<QUuid>& ids) const;
    void openDoubleClickedRow(const QSet<QUuid>& ids);

    // The sheets and the alert: the screen reports each one closing.
    void editorClosed();
    void renameSheetClosed();
    void duplicatesSheetClosed();
    void resolveSheetClosed();
    void consolidateSheetClosed();
    void dismissError();
    // The stages the resolve sheet lists.
    std::vector<ResolutionPipeline::StageReadiness> resolutionStages() const;
    RenameSheetRequest renameSheetRequest();
    ConsolidateSheetRequest consolidateSheetRequest();

    // The handlers the sheets call.
    void onDone(int count);
    void onUndo(int count);
    void onResolve();
    void onReviewFirst();
    void onConfirm();
    // The consolidation run that onConfirm starts.
    QCoro::Task<> consolidateAccepted();

    // Progress of the catalog lookup run; it never moves back within a run.
    void updateLookupProgress(int completed, int total);

signals:
    // Any state or derived value changed.
    void changed();
    // The rows of the table changed: other documents, another order, or their contents.
    void visibleDocumentsChanged();
    void selectionChanged();

private:
    // Sets one of the run flags for as long as a run lasts, if the model is still there.
    class RunFlag {
    public:
        RunFlag(QPointer<InventoryViewModel> model, bool InventoryViewModel::*flag);
        ~RunFlag();
        RunFlag(const RunFlag&) = delete;
        RunFlag& operator=(const RunFlag&) = delete;

    private:
        QPointer<InventoryViewModel> model_;
        bool InventoryViewModel::*flag_;
    };

    static QCoro::Task<> runCatalogLookups(QPointer<InventoryViewModel> model, StoreContext& context,
                                           CatalogClients catalogs, std::shared_ptr<BatchEntity> batch,
                                           std::stop_token stopToken);
    static QCoro::Task<> resolveRemainingDocuments(QPointer<InventoryViewModel> model, ResolutionPipeline pipeline,
                                                   std::shared_ptr<BatchEntity> batch, std::stop_token stopToken);
    static QCoro::Task<> runConsolidation(QPointer<InventoryViewModel> model, InventorySheets sheets,
                                          std::shared_ptr<BatchEntity> batch, AppSettings& settings);
    static QCoro::Task<> runExport(QPointer<InventoryViewModel> model, InventorySheets sheets,
                                   std::shared_ptr<FileOperations> files, QString suggestedName,
                                   CitationExportFormat format, std::vector<Citation> citations);

    void setFlag(bool InventoryViewModel::*flag, bool value);
    void setSummary(QString text, ResultTone tone = ResultTone::success);
    void setErrorMessage(QString text);
    void scheduleRefresh();
    void updateVisibleDocuments();
    // After a decision: the documents as the context now has them.
    void saveDecision(const std::function<void()>& decide);

    std::shared_ptr<BatchEntity> batch_;
    std::function<void()> onOpenReviewQueue_;
    InventoryEnvironment environment_;

    InventoryDocuments documents_;
    Documents visible_;
    LikelyDuplicateCounter likelyDuplicates_;
    bool refreshScheduled_ = false;

    bool isConsolidating_ = false;
    bool isEnriching_ = false;
    double enrichmentProgress_ = 0;
    int lookupsCompleted_ = 0;
    int lookupsTotal_ = 0;
    BatchBoundTaskController enrichmentController_;
    BatchBoundTaskController resolutionController_;
    bool isResolvingRemote_ = false;
    bool showRemoteConsent_ = false;
    bool showConsolidateSheet_ = false;
    bool showRenameSheet_ = false;
    bool showDuplicatesSheet_ = false;
    bool showOnlyNeedsAttention_ = false;
    bool dismissedModelNote_ = false;
    std::shared_ptr<DocumentEntity> reviewingDocument_;
    QSet<QUuid> selection_;
    std::optional<QString> summary_;
    ResultTone summaryTone_ = ResultTone::success;
    std::optional<QString> errorMessage_;
    QString searchText_;
    std::optional<InventorySortOrder> sortOrder_;
};

} // namespace quillbrae
