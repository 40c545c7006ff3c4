#pragma once

#include "Library/InventoryEnvironment.h"
#include "Library/InventoryListState.h"
#include "Library/InventoryRunController.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillbrae {

class BatchEntity;
struct SavedRowChanges;

// The state and logic of the inventory screen of one batch, without a widget. Its list state holds
// the documents and how the user looks at them (counts, filter, search, sort, selection); its run
// controller the catalog lookup, resolution, consolidation and export runs. The model itself holds
// what joins them into a screen: which controls can act and why not, the decisions on documents,
// the sheets it asks to show, its single error alert and its result line, where the runs'
// outcomes show.
//
// Showing another batch cancels a run of the batch shown before, and the model's end cancels the
// lookup and resolution runs. The model brings the batch's documents up to date after every save
// of the store and after each of its own decisions, whether the save worked or not (a failed save
// rolls the context back). When the saves since the documents were last read changed only
// documents the list holds (a decision, a rename, a lookup), only those are taken in again, in the
// next turn of the event loop; any other change (a document added, deleted or moved into another
// batch, a failed save) has the batch's documents read again whole.
//
// A batch with more documents than one slice is read a slice at a time, one slice per turn of the
// event loop, so that the window answers while thousands of documents are read; until the last
// slice is in, the model is loading and its list holds no documents.
//
// A decision on more documents than one slice is made and saved a slice at a time, one slice per
// turn of the event loop, so that the window answers while thousands of documents are accepted;
// meanwhile the model is deciding: no other decision or run can start, and the documents are read
// again once, in the turn after the last slice. A failed slice stops the decision there: the
// slices saved before it stay decided.
// Main thread only.
class InventoryViewModel : public QObject {
    Q_OBJECT

public:
    using Documents = InventoryListState::Documents;
    using ResultTone = InventoryResultTone;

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

    InventoryListState& list() { return list_; }
    const InventoryListState& list() const { return list_; }
    InventoryRunController& runs() { return runs_; }
    const InventoryRunController& runs() const { return runs_; }

    const std::shared_ptr<BatchEntity>& batch() const { return batch_; }
    // Shows another batch in the same screen: a run bound to any other batch is cancelled, and
    // nothing else is reset (selection, search, filter, sort, note and texts stay).
    void setBatch(std::shared_ptr<BatchEntity> batch);
    const InventorySheets& sheets() const { return environment_.sheets; }
    StoreContext& context() const { return environment_.context; }

    // Brings the batch's documents up to date (see above); while the batch is being read, its last
    // slice does.
    void refresh();
    // The batch's documents are being read.
    bool isLoading() const { return reading_.has_value(); }
    // How many documents the batch being read holds.
    int loadingCount() const { return reading_ ? int(reading_->rowKeys.size()) : 0; }
    // The most documents read in one turn of the event loop.
    static constexpr std::size_t kDocumentsPerSlice = 500;

    // The state of the screen.
    bool showRemoteConsent() const { return showRemoteConsent_; }
    bool showConsolidateSheet() const { return showConsolidateSheet_; }
    bool showRenameSheet() const { return showRenameSheet_; }
    bool showDuplicatesSheet() const { return showDuplicatesSheet_; }
    bool dismissedModelNote() const { return dismissedModelNote_; }
    const std::shared_ptr<DocumentEntity>& reviewingDocument() const { return reviewingDocument_; }
    const std::optional<QString>& summary() const { return summary_; }
    ResultTone summaryTone() const { return summaryTone_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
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
    void requestRename();
    void requestConsolidation();
    void requestResolution();
    // Starts the catalog lookup run on the batch shown (see InventoryRunController::rerunLookups).
    void rerunLookups();
    // Exports the accepted citations, in the order of their paths, to the file the save panel
    // names (see InventoryRunController::exportCitations). Its outcome shows only in the result
    // line or the alert.
    QCoro::Task<> exportAccepted(CitationExportFormat format);

    // The summary filter bar and the note.
    Control needsAttentionControl() const;
    // The duplicate notices.
    bool offersDuplicates() const { return environment_.sheets.offersDuplicates(); }
    void requestDuplicates();
    void dismissModelNote();

    // The selection bar, the table and its menu.
    static DecisionChoices choicesFor(const Documents& documents);
    void acceptDocuments(const Documents& documents);
    void dismissDocuments(const Documents& documents);
    void reinstateDocuments(const Documents& documents);
    void openEditor(const Documents& documents);
    void acceptAllVerified();
    void openDoubleClickedRow(const QSet<QUuid>& ids);
    // A decision is being saved a slice at a time.
    bool isDeciding() const { return deciding_.has_value(); }
    // The most documents decided in one turn of the event loop.
    static constexpr std::size_t kDecisionsPerSlice = 250;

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

signals:
    // Any state or derived value changed, of the model, its list state or its runs.
    void changed();

private:
    void setFlag(bool InventoryViewModel::*flag, bool value);
    void setSummary(QString text, ResultTone tone = ResultTone::success);
    void setErrorMessage(QString text);
    void scheduleRefresh();
    void noteSavedRows(const SavedRowChanges& changes);
    // The documents the saves since the last reading changed, when they are all documents the
    // list holds that still belong to the batch shown; none when the batch is to be read whole.
    std::optional<Documents> changedDocuments();
    // Reads the batch's documents whole, taking them as the context has them now.
    void readWhole();
    // Reads the batch shown from its first document.
    void load();
    void readNextSlice();
    // After a decision: the documents as the context now has them.
    void saveDecision(const std::function<void()>& decide);
    // Makes and saves the decision on the documents, a slice per turn when they are many; then
    // `decided`, when given, once every slice is saved and the documents are read again.
    void decideInSlices(Documents documents, std::function<void(const Documents&)> decide,
                        std::function<void()> decided = {});
    void decideNextSlice();
    // No decision is being saved and no run is under way.
    bool isIdle() const { return !deciding_ && !runs_.isBusy(); }

    std::shared_ptr<BatchEntity> batch_;
    std::function<void()> onOpenReviewQueue_;
    InventoryEnvironment environment_;
    InventoryListState list_;
    InventoryRunController runs_{environment_};
    bool refreshScheduled_ = false;
    // The document rows the saves since the documents were last read whole changed; absent when
    // something else changed, so that they are read whole again.
    std::optional<std::unordered_set<std::int64_t>> changedRows_;
    // The documents the list holds, by row, made once the documents are read whole.
    std::unordered_map<std::int64_t, std::shared_ptr<DocumentEntity>> documentOfRow_;

    // A large batch being read: its documents' rows, and those read so far, held so that the
    // context keeps them until the list does; once all are read, the batch's documents as the
    // context has them.
    struct Reading {
        std::vector<std::int64_t> rowKeys;
        std::size_t nextRow = 0;
        Documents read;
        std::optional<Documents> whole;
    };
    std::optional<Reading> reading_;
    QTimer nextSlice_;

    // A decision on many documents being saved: the documents, how far it got, the decision and
    // what follows it; a failed slice stops it.
    struct Deciding {
        Documents documents;
        std::size_t nextDocument = 0;
        std::function<void(const Documents&)> decide;
        std::function<void()> decided;
        bool failed = false;
    };
    std::optional<Deciding> deciding_;
    QTimer nextDecisionSlice_;

    bool showRemoteConsent_ = false;
    bool showConsolidateSheet_ = false;
    bool showRenameSheet_ = false;
    bool showDuplicatesSheet_ = false;
    bool dismissedModelNote_ = false;
    std::shared_ptr<DocumentEntity> reviewingDocument_;
    std::optional<QString> summary_;
    ResultTone summaryTone_ = ResultTone::success;
    std::optional<QString> errorMessage_;
};

} // namespace quillbrae
