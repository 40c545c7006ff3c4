/*
 * Keeps the inventory screen's documents in step with the store, reading a large batch and saving
 * a large decision one slice per event-loop turn through two zero-interval single-shot timers.
 * Reading starts in load and readNextSlice carries it on until the whole batch is taken from the
 * context. After that, saves reported to noteSavedRows gather changed rows in changedRows_, and
 * refresh either takes in just those documents through changedDocuments or reads the batch whole.
 * Decisions go through saveDecision, or through decideInSlices and decideNextSlice when they cover
 * more than one slice, and each ends in refresh, which defers while reading_ or deciding_ is set.
 * The rest turns control state, sheet flags, the result line and the error text into the changed
 * signal.
 */
#include "Library/InventoryViewModel.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/FailureDescription.h"
#include "Library/InventoryTexts.h"
#include "Resolution/ReviewCoordinator.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillbrae {
namespace {

// Compared with SavedRowChanges::entityTypeName in noteSavedRows to tell which kind of rows a save
// touched.
const QString kDocumentEntityName = QStringLiteral("DocumentEntity");
const QString kBatchEntityName = QStringLiteral("BatchEntity");

} // namespace

InventoryViewModel::InventoryViewModel(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                                       InventoryEnvironment environment, QObject* parent)
    : QObject(parent), batch_(std::move(batch)), onOpenReviewQueue_(std::move(onOpenReviewQueue)),
      environment_(std::move(environment))
{
    // The list state and the run controller report through the model's own changed signal, so a
    // view needs only that one signal.
    connect(&list_, &InventoryListState::changed, this, &InventoryViewModel::changed);
    connect(&runs_, &InventoryRunController::changed, this, &InventoryViewModel::changed);
    connect(&runs_, &InventoryRunController::finished, this,
            [this](const QString& outcome, ResultTone tone) { setSummary(outcome, tone); });
    connect(&runs_, &InventoryRunController::failed, this,
            [this](const QString& description) { setErrorMessage(description); });
    connect(&environment_.storeChanges, &StoreChangeNotifier::rowsChanged, this, &InventoryViewModel::noteSavedRows);
    // A zero interval on a single-shot timer fires in the next turn of the event loop. Each slice
    // restarts the timer, so exactly one slice runs per turn.
    nextSlice_.setSingleShot(true);
    nextSlice_.setInterval(0);
    connect(&nextSlice_, &QTimer::timeout, this, &InventoryViewModel::readNextSlice);
    nextDecisionSlice_.setSingleShot(true);
    nextDecisionSlice_.setInterval(0);
    connect(&nextDecisionSlice_, &QTimer::timeout, this, &InventoryViewModel::decideNextSlice);
    // Called last, so every connection above already exists when the first reading or refresh
    // emits.
    load();
}

void InventoryViewModel::setBatch(std::shared_ptr<BatchEntity> batch)
{
    batch_ = std::move(batch);
    // The new batch is already stored, so only runs bound to the old batch are cancelled. A
    // deciding_ in progress is left running.
    runs_.cancelRunsNotOf(batch_->id());
    load();
}

void InventoryViewModel::load()
{
    // Stopping the timer and dropping reading_ abandons any slice reading of the previous batch.
    // Dropping changedRows_ makes the next refresh read whole.
    nextSlice_.stop();
    reading_.reset();
    changedRows_.reset();
    std::vector<std::int64_t> rowKeys;
    try {
        // If this read fails, rowKeys stays empty, so the branch below takes the refresh path,
        // which tries a whole read once more.
        rowKeys = batch_->documentRowKeys();
    } catch (const ObjectStoreError& error) {
        setErrorMessage(localizedDescription(error));
    }
    // For example, 500 rows are read in one turn by refresh. 501 rows or more go to slice reading.
    if (rowKeys.size() <= kDocumentsPerSlice) {
        refresh();
        return;
    }
    reading_ = Reading{std::move(rowKeys), 0, {}, std::nullopt};
    reading_->read.reserve(reading_->rowKeys.size());
    // The documents of the batch shown before leave the list at once.
    list_.setDocuments({}, batch_->skippedFileCount());
    documentOfRow_.clear();
    nextSlice_.start();
}

void InventoryViewModel::readNextSlice()
{
    const auto& rowKeys = reading_->rowKeys;
    // For 1200 rows the ticks read rows 0–500, 500–1000 and 1000–1200. A fourth tick takes the
    // whole list and a fifth hands it to the list. A refresh between the fourth and fifth ticks
    // clears whole, which adds one more whole read.
    if (reading_->nextRow == rowKeys.size()) {
        if (!reading_->whole) {
            // Every document is in the context now: the batch's documents, pending changes
            // included, are taken from it in a turn of their own, and put together in the next.
            changedRows_.emplace();
            try {
                reading_->whole = batch_->documents();
            } catch (const ObjectStoreError& error) {
                setErrorMessage(localizedDescription(error));
                reading_->whole = Documents();
                // With tracking dropped, the next refresh reads whole instead of trusting an empty
                // change set.
                changedRows_.reset();
            }
            nextSlice_.start();
            return;
        }
        Documents documents = std::move(*reading_->whole);
        reading_.reset();
        list_.setDocuments(std::move(documents), batch_->skippedFileCount());
        documentOfRow_.clear();
        return;
    }
    const std::size_t begin = reading_->nextRow;
    const std::size_t end = std::min(rowKeys.size(), begin + kDocumentsPerSlice);
    try {
        Documents slice =
            batch_->documentsOfRows({rowKeys.begin() + std::ptrdiff_t(begin), rowKeys.begin() + std::ptrdiff_t(end)});
        // Holding the read slices keeps the documents alive in the context until the list owns
        // them.
        std::ranges::move(slice, std::back_inserter(reading_->read));
    } catch (const ObjectStoreError& error) {
        setErrorMessage(localizedDescription(error));
        // refresh runs with changedRows_ unset by load, so it falls through to readWhole.
        reading_.reset();
        refresh();
        return;
    }
    reading_->nextRow = end;
    nextSlice_.start();
}

void InventoryViewModel::refresh()
{
    // Clearing the flag makes a pending scheduled refresh do nothing, because this call already
    // covered it.
    refreshScheduled_ = false;
    // A batch being read, or a decision whose last slice reads the documents again.
    if (reading_) {
        // Taken before this change: they are taken again.
        reading_->whole.reset();
        return;
    }
    if (deciding_)
        return;
    if (std::optional<Documents> changed = changedDocuments()) {
        // Tracking continues from an empty set. When changedRows_ was empty, changed is an empty
        // list and takeChanges gets nothing.
        changedRows_->clear();
        list_.takeChanges(*changed, batch_->skippedFileCount());
        return;
    }
    readWhole();
}

void InventoryViewModel::readWhole()
{
    // Tracking starts fresh with this reading. documentOfRow_ is cleared so that changedDocuments
    // rebuilds it from the new list.
    changedRows_.emplace();
    documentOfRow_.clear();
    Documents documents;
    try {
        documents = batch_->documents();
    } catch (const ObjectStoreError& error) {
        setErrorMessage(localizedDescription(error));
        // On failure the list is set empty and the next refresh reads whole again.
        changedRows_.reset();
    }
    list_.setDocuments(std::move(documents), batch_->skippedFileCount());
}

std::optional<InventoryViewModel::Documents> InventoryViewModel::changedDocuments()
{
    // No tracking means something untracked happened since the last whole reading.
    if (!changedRows_)
        return std::nullopt;
    StoreContext& context = environment_.context;
    // The map is built lazily on the first partial refresh after a whole reading, keyed by the
    // place the context lists each document at.
    if (documentOfRow_.empty()) {
        documentOfRow_.reserve(list_.documents().size());
        for (const auto& document : list_.documents())
            documentOfRow_.emplace(context.listingPlace(*document), document);
    }
    Documents changed;
    std::vector<std::int64_t> unknownRows;
    for (const std::int64_t row : *changedRows_) {
        const auto found = documentOfRow_.find(row);
        if (found == documentOfRow_.end()) {
            unknownRows.push_back(row);
            continue;
        }
        const DocumentEntity& document = *found->second;
        // Moved to another batch, or deleted without a save yet.
        if (document.batch() != batch_ || !context.lists(document))
            return std::nullopt;
        changed.push_back(found->second);
    }
    // Example: rows {7, 9} changed and only 7 is in the map. Row 9 is fetched, and if it now
    // belongs to batch_ the batch is read whole; otherwise only 7's document is taken in.
    if (!unknownRows.empty()) {
        // Documents of other batches leave this one as it is; one moved into it is read whole.
        try {
            for (const auto& object : context.fetchRows(DocumentEntity::mapping(), unknownRows)) {
                if (std::static_pointer_cast<DocumentEntity>(object)->batch() == batch_)
                    return std::nullopt;
            }
        } catch (const ObjectStoreError&) {
            // The whole reading says what failed.
            return std::nullopt;
        }
    }
    return changed;
}

void InventoryViewModel::noteSavedRows(const SavedRowChanges& changes)
{
    if (changes.entityTypeName == kDocumentEntityName) {
        // An insert or delete can change which documents the batch holds, so tracking stops and
        // the next refresh reads whole.
        if (!changes.inserted.empty() || !changes.deleted.empty())
            changedRows_.reset();
        else if (changedRows_)
            changedRows_->insert(changes.changed.begin(), changes.changed.end());
    } else if (changes.entityTypeName != kBatchEntityName) {
        // The batch's own values (its count of skipped files) are read on every refresh; the
        // documents of a deleted batch are announced as deleted.
        return;
    }
    scheduleRefresh();
}

void InventoryViewModel::scheduleRefresh()
{
    // exchange returns the old value, so a second call before the timer fires adds no second
    // refresh.
    if (std::exchange(refreshScheduled_, true))
        return;
    // One save announces each entity type it changed; the batch is read once for all of them.
    QTimer::singleShot(0, this, [this] {
        // The check skips the refresh when refresh was called directly after scheduling. Using
        // this as the context drops the call if the model is destroyed first.
        if (refreshScheduled_)
            refresh();
    });
}

void InventoryViewModel::setFlag(bool InventoryViewModel::*flag, bool value)
{
    // changed is emitted only on a real change, so repeated requests or closes don't make the view
    // redraw.
    if (this->*flag == value)
        return;
    this->*flag = value;
    emit changed();
}

void InventoryViewModel::setSummary(QString text, ResultTone tone)
{
    summary_ = std::move(text);
    summaryTone_ = tone;
    emit changed();
}

void InventoryViewModel::setErrorMessage(QString text)
{
    errorMessage_ = std::move(text);
    emit changed();
}

void InventoryViewModel::dismissError()
{
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

bool InventoryViewModel::showsModelNote() const
{
    return !dismissedModelNote_ && environment_.modelStatus() != FoundationModelGate::Status::ready;
}

// The header.

void InventoryViewModel::setBatchName(const QString& name)
{
    batch_->setName(name);
}

void InventoryViewModel::saveBatchName()
{
    // Leaving the field without an edit neither saves nor refreshes.
    if (!environment_.context.hasChanges())
        return;
    // Going through saveDecision makes a failed save show the alert and re-reads the rolled-back
    // name.
    saveDecision([this] { environment_.context.save(); });
}

InventoryViewModel::Control InventoryViewModel::renameControl() const
{
    const int accepted = list_.acceptedCount();
    // Rename and consolidation need the host's sheet, an idle model and at least one accepted
    // document. Resolution needs only idleness and a document needing review. Export does not wait
    // for idleness.
    return {environment_.sheets.offersRename() && isIdle() && accepted > 0, InventoryTexts::renameHelp(accepted)};
}

InventoryViewModel::Control InventoryViewModel::consolidateControl() const
{
    const int accepted = list_.acceptedCount();
    return {environment_.sheets.offersConsolidation() && isIdle() && accepted > 0,
            InventoryTexts::consolidateHelp(accepted)};
}

InventoryViewModel::Control InventoryViewModel::resolveControl() const
{
    const int needsReview = list_.needsReviewCount();
    return {isIdle() && needsReview > 0, InventoryTexts::resolveHelp(needsReview)};
}

InventoryViewModel::Control InventoryViewModel::exportControl() const
{
    const int accepted = list_.acceptedCount();
    return {environment_.sheets.offersExport() && accepted > 0, InventoryTexts::exportHelp(accepted)};
}

QString InventoryViewModel::moreHelp() const
{
    return InventoryTexts::moreHelp(environment_.settings.allowOnlineLookups());
}

void InventoryViewModel::requestRename()
{
    // The control is checked again, so a request that arrives during a run or decision opens no
    // sheet.
    if (renameControl().isEnabled)
        setFlag(&InventoryViewModel::showRenameSheet_, true);
}

void InventoryViewModel::requestConsolidation()
{
    if (consolidateControl().isEnabled)
        setFlag(&InventoryViewModel::showConsolidateSheet_, true);
}

void InventoryViewModel::requestResolution()
{
    if (resolveControl().isEnabled)
        setFlag(&InventoryViewModel::showRemoteConsent_, true);
}

void InventoryViewModel::rerunLookups()
{
    runs_.rerunLookups(batch_);
}

QCoro::Task<> InventoryViewModel::exportAccepted(CitationExportFormat format)
{
    std::vector<Citation> citations;
    // Citations follow the order acceptedBatchDocuments returns.
    for (const auto& document : list_.acceptedBatchDocuments())
        citations.push_back(document->citation());
    return runs_.exportCitations(batch_->name(), format, std::move(citations));
}

// The summary filter bar and the note.

InventoryViewModel::Control InventoryViewModel::needsAttentionControl() const
{
    const bool filtering = list_.showOnlyNeedsAttention();
    // While filtering, the control stays enabled even at zero, so the user can turn the filter
    // off.
    return {list_.needsReviewCount() > 0 || filtering, InventoryTexts::needsAttentionHelp(filtering)};
}

void InventoryViewModel::requestDuplicates()
{
    if (offersDuplicates())
        setFlag(&InventoryViewModel::showDuplicatesSheet_, true);
}

void InventoryViewModel::dismissModelNote()
{
    setFlag(&InventoryViewModel::dismissedModelNote_, true);
}

// The selection bar, the table and its menu.

InventoryViewModel::DecisionChoices InventoryViewModel::choicesFor(const Documents& documents)
{
    const bool dismissedAmongThem =
        std::ranges::any_of(documents, [](const auto& document) { return document->excludedFromLibrary(); });
    // Example: two documents with one dismissed give accept, dismiss and reinstate, but no review.
    return {!documents.empty(), !documents.empty(), dismissedAmongThem, documents.size() == 1};
}

void InventoryViewModel::saveDecision(const std::function<void()>& decide)
{
    try {
        // The refresh below runs whether the save worked or not, so the list always matches the
        // context, including after a rollback.
        decide();
    } catch (const ObjectStoreError& error) {
        // The context rolled back what the failed save held, naming no document; the documents
        // show that again.
        setErrorMessage(localizedDescription(error));
        changedRows_.reset();
    }
    refresh();
}

void InventoryViewModel::decideInSlices(Documents documents, std::function<void(const Documents&)> decide,
                                        std::function<void()> decided)
{
    // An empty list decides nothing and never calls decided.
    if (documents.empty())
        return;
    if (documents.size() <= kDecisionsPerSlice) {
        // Capturing by reference is fine here because the call returns before this frame does.
        // decided runs inside the same try, so a failed save skips it.
        saveDecision([&] {
            decide(documents);
            if (decided)
                decided();
        });
        return;
    }
    deciding_ = Deciding{std::move(documents), 0, std::move(decide), std::move(decided)};
    // Emitting here makes isDeciding and isIdle change visibly before the first slice, which
    // disables the other controls.
    emit changed();
    nextDecisionSlice_.start();
}

void InventoryViewModel::decideNextSlice()
{
    Deciding& deciding = *deciding_;
    // Example: 600 documents take ticks for 0–250, 250–500 and 500–600, and a fourth tick
    // refreshes and calls decided.
    if (deciding.nextDocument == deciding.documents.size()) {
        // The last slice was saved in the turn before; reading the documents again takes a turn
        // of its own, so that no turn holds both.
        const std::function<void()> decided = deciding.failed ? nullptr : std::move(deciding.decided);
        deciding_.reset();
        refresh();
        if (decided)
            decided();
        return;
    }
    const std::size_t begin = deciding.nextDocument;
    const std::size_t end = std::min(deciding.documents.size(), begin + kDecisionsPerSlice);
    try {
        deciding.decide(Documents(deciding.documents.begin() + std::ptrdiff_t(begin),
                                  deciding.documents.begin() + std::ptrdiff_t(end)));
        deciding.nextDocument = end;
    } catch (const ObjectStoreError& error) {
        // The context rolled back this slice alone; the slices before it are saved.
        setErrorMessage(localizedDescription(error));
        changedRows_.reset();
        deciding.failed = true;
        // Jumping to the end makes the next tick finish the decision without calling decided.
        deciding.nextDocument = deciding.documents.size();
    }
    nextDecisionSlice_.start();
}

void InventoryViewModel::acceptDocuments(const Documents& documents)
{
    decideInSlices(documents,
                   [this](const Documents& slice) { ReviewCoordinator::accept(slice, environment_.context); });
}

void InventoryViewModel::dismissDocuments(const Documents& documents)
{
    decideInSlices(documents, [this](const Documents& slice) {
        ReviewCoordinator::setExcluded(slice, true, environment_.context);
    });
}

void InventoryViewModel::reinstateDocuments(const Documents& documents)
{
    decideInSlices(documents, [this](const Documents& slice) {
        ReviewCoordinator::setExcluded(slice, false, environment_.context);
    });
}

void InventoryViewModel::openEditor(const Documents& documents)
{
    if (documents.empty())
        return;
    reviewingDocument_ = documents.front();
    emit changed();
}

void InventoryViewModel::acceptAllVerified()
{
    Documents waiting = ReviewCoordinator::verifiedWaiting(list_.documents());
    if (waiting.empty()) {
        setSummary(InventoryTexts::noVerifiedWaiting(), ResultTone::neutral);
        return;
    }
    // The count is taken before waiting is moved away. The summary is set only by decided, so
    // after a failed slice the alert alone reports it.
    const int accepted = int(waiting.size());
    // Thousands of them are saved a slice at a time, like any other decision on many documents.
    decideInSlices(
        std::move(waiting),
        [this](const Documents& slice) { ReviewCoordinator::acceptVerified(slice, environment_.context); },
        [this, accepted] { setSummary(InventoryTexts::acceptedVerified(accepted)); });
}

void InventoryViewModel::openDoubleClickedRow(const QSet<QUuid>& ids)
{
    // A double-click on nothing or on several rows opens no editor. An id the list doesn't hold is
    // ignored.
    if (ids.size() != 1)
        return;
    if (auto document = list_.find(*ids.begin())) {
        reviewingDocument_ = std::move(document);
        emit changed();
    }
}

// The sheets and the alert.

void InventoryViewModel::editorClosed()
{
    reviewingDocument_.reset();
    // The editor leaves unsaved edits in the document when it is closed without a decision, which
    // no save names.
    changedRows_.reset();
    refresh();
}

void InventoryViewModel::renameSheetClosed()
{
    setFlag(&InventoryViewModel::showRenameSheet_, false);
}

void InventoryViewModel::duplicatesSheetClosed()
{
    setFlag(&InventoryViewModel::showDuplicatesSheet_, false);
}

void InventoryViewModel::resolveSheetClosed()
{
    setFlag(&InventoryViewModel::showRemoteConsent_, false);
}

void InventoryViewModel::consolidateSheetClosed()
{
    setFlag(&InventoryViewModel::showConsolidateSheet_, false);
}

std::vector<ResolutionPipeline::StageReadiness> InventoryViewModel::resolutionStages() const
{
    return environment_.makePipeline(environment_.context, environment_.settings).readiness();
}

RenameSheetRequest InventoryViewModel::renameSheetRequest()
{
    // The sheet can outlive the model. The QPointer turns its calls into no-ops once the model is
    // gone.
    QPointer model(this);
    return {batch_, &environment_.settings,
            [model](int count) {
                if (model)
                    model->onDone(count);
            },
            [model](int count) {
                if (model)
                    model->onUndo(count);
            }};
}

ConsolidateSheetRequest InventoryViewModel::consolidateSheetRequest()
{
    QPointer model(this);
    return {batch_, namingTemplateOf(environment_.settings), environment_.settings.folderSchemeRawValue(),
            [model] {
                if (model)
                    model->onReviewFirst();
            },
            [model] {
                if (model)
                    model->onConfirm();
            }};
}

void InventoryViewModel::onDone(int count)
{
    // No emit is needed here, because setSummary emits changed for both values.
    showRenameSheet_ = false;
    setSummary(InventoryTexts::renamedInPlace(count));
}

void InventoryViewModel::onUndo(int count)
{
    setSummary(InventoryTexts::restoredFilenames(count));
}

void InventoryViewModel::onResolve()
{
    runs_.resolve(batch_);
}

void InventoryViewModel::onReviewFirst()
{
    // The filter is switched on only if it is off, so the toggle never turns it off.
    if (!list_.showOnlyNeedsAttention())
        list_.toggleNeedsAttention();
    if (onOpenReviewQueue_)
        onOpenReviewQueue_();
}

void InventoryViewModel::onConfirm()
{
    // Held by nobody: the run goes on to its end even when the screen goes away.
    consolidateAccepted();
}

QCoro::Task<> InventoryViewModel::consolidateAccepted()
{
    // The run works on batch_ as it stands when the call is made.
    return runs_.consolidate(batch_);
}

} // namespace quillbrae
