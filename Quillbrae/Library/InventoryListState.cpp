/*
 * Holds the inventory table's view state: the current InventoryDocuments, the needs-attention
 * toggle, the search text, the sort order, the selection, and the visible rows worked out from
 * them. setDocuments and takeChanges bring in new documents and raise documentsTaken_, a
 * generation counter that lets queued timers and coroutines see that newer documents overtook
 * them. makeSortKeys builds sort keys on the pool thread, and gatherBibliographies collects
 * bibliographies in slices for the likely-duplicate count. Each skips work whose result is already
 * at hand. Every state change ends by emitting changed, and every change to the rows also emits
 * visibleDocumentsChanged.
 */
#include "Library/InventoryListState.h"

#include "Foundation/OffMainThread.h"
#include "Library/DocumentBibliography.h"
#include "Library/InventoryTexts.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

#include <utility>
#include <vector>

namespace quillbrae {

// The duplicate counter reports through this callback, which ignores the number and just signals a
// change.
InventoryListState::InventoryListState(QObject* parent)
    : QObject(parent), likelyDuplicates_([this](int) { emit changed(); })
{
}

void InventoryListState::setDocuments(Documents documents, std::int64_t skippedFileCount)
{
    // Compared before documents_ is replaced: the same pointers in the same order mean only paths
    // or values changed, as after a rename.
    const bool sameDocuments = documents == documents_.all();
    // The old documents are passed as the previous batch so their path order and sort keys can be
    // reused.
    documents_ = InventoryDocuments(std::move(documents), skippedFileCount, documents_);
    scheduleSortKeys();
    scheduleRecount();

    // The same documents under other paths (a rename) keep their rows, which show the new values
    // at once, until the keys of their new order are made on the pool thread: making them here
    // would hold up the window for every slice of a large rename.
    rowsAwaitSortKeys_ =
        makingSortKeys_ && sameDocuments && InventoryDocuments::readsSortKeys(trimmedSearchText(), sortOrder_);
    // While waiting, visible_ keeps its old rows, but the signal still fires so the view repaints
    // their new values.
    if (rowsAwaitSortKeys_)
        emit visibleDocumentsChanged();
    else
        updateVisibleDocuments();
    emit changed();
}

void InventoryListState::takeChanges(const Documents& changedDocuments, std::int64_t skippedFileCount)
{
    // Checked before the documents' tallies change: a dismissal changes what the grouping reads.
    const bool grouped = groupedAlready(changedDocuments);
    documents_.takeChanges(changedDocuments, skippedFileCount);
    // Keys still being made read the values before this change; a gathering of bibliographies too.
    scheduleSortKeys();
    // When the grouped bibliographies already match, the duplicate count cannot change and no
    // recount is queued.
    if (!grouped)
        scheduleRecount();
    // As in setDocuments: rows whose keys are being made wait for them.
    rowsAwaitSortKeys_ = makingSortKeys_ && InventoryDocuments::readsSortKeys(trimmedSearchText(), sortOrder_);
    if (rowsAwaitSortKeys_)
        emit visibleDocumentsChanged();
    else
        updateVisibleDocuments();
    emit changed();
}

void InventoryListState::scheduleSortKeys()
{
    ++documentsTaken_;
    makingSortKeys_ = !documents_.hasSortKeys();
    if (makingSortKeys_) {
        // The documents' values are copied for the pool thread in a turn of their own, and not at
        // all when the documents are taken again first.
        QTimer::singleShot(0, this, [this, taken = documentsTaken_] {
            if (documentsTaken_ == taken && makingSortKeys_)
                makeSortKeys();
        });
    }
}

void InventoryListState::scheduleRecount()
{
    // exchange returns the old flag, so only the first call before the timer fires queues a
    // recount.
    if (!std::exchange(recountScheduled_, true))
        QTimer::singleShot(0, this, &InventoryListState::recountLikelyDuplicates);
}

void InventoryListState::recountLikelyDuplicates()
{
    // The flag is cleared first so that documents taken during the gathering can queue a fresh
    // recount.
    recountScheduled_ = false;
    if (!groupedAlready())
        gatherBibliographies();
}

QCoro::Task<> InventoryListState::gatherBibliographies()
{
    // The QPointer tells, after each suspension, whether this object was destroyed meanwhile.
    const QPointer<InventoryListState> self(this);
    const std::uint64_t taken = documentsTaken_;
    // While gathering_ is set, both groupedAlready overloads answer false.
    gathering_ = taken;
    const std::size_t count = documents_.all().size();
    auto bibliographies = std::make_shared<std::vector<DocumentBibliography>>();
    bibliographies->reserve(count);
    for (std::size_t begin = 0; begin < count; begin += kBibliographiesPerTurn) {
        if (begin > 0) {
            // Each slice after the first waits for a zero-length sleep, so the event loop runs
            // between slices.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return;
            // Taken again meanwhile: the count of the new documents is scheduled already.
            if (documentsTaken_ != taken) {
                // A newer gathering may already have set gathering_ to its own generation; only
                // this one's mark is cleared.
                if (gathering_ == taken)
                    gathering_.reset();
                co_return;
            }
        }
        const std::size_t end = std::min(count, begin + kBibliographiesPerTurn);
        for (std::size_t index = begin; index < end; ++index) {
            const DocumentEntity& document = *documents_.all()[index];
            // Dismissed documents are left out, so the index in grouped_ is the document's place
            // among those not dismissed.
            if (!document.excludedFromLibrary())
                bibliographies->push_back(bibliographyOf(document));
        }
    }
    gathering_.reset();
    // The same vector is kept so later takes can be compared with what was counted.
    grouped_ = bibliographies;
    likelyDuplicates_.recount(std::move(bibliographies));
    emit changed();
}

bool InventoryListState::groupedAlready(const Documents& changedDocuments) const
{
    // A pending or running gathering means grouped_ may not match the current documents.
    if (!grouped_ || gathering_ || recountScheduled_)
        return false;
    // The documents not dismissed before this change, the changed ones among them by their place.
    QHash<const DocumentEntity*, std::size_t> changedPlaces;
    for (const auto& document : changedDocuments)
        changedPlaces.insert(document.get(), 0);
    const Documents& all = documents_.all();
    std::size_t next = 0;
    // This walks the batch, counting the documents not dismissed before the change; for A
    // included, B dismissed and C included with C changed, C's place is 1.
    for (std::size_t index = 0; index < all.size(); ++index) {
        const bool included = documents_.wasIncluded(index);
        const auto found = changedPlaces.find(all[index].get());
        if (found != changedPlaces.end()) {
            // A changed document whose dismissal flipped changes the grouped set, so the grouping
            // no longer holds.
            if (all[index]->excludedFromLibrary() == included)
                return false;
            found.value() = next;
        }
        if (included)
            ++next;
    }
    // A different number of documents not dismissed means grouped_ came from other documents.
    if (next != grouped_->size())
        return false;
    for (const auto& document : changedDocuments) {
        // Only changed documents still included can differ, and each is checked at its place.
        if (!document->excludedFromLibrary()
            && !(bibliographyOf(*document) == (*grouped_)[changedPlaces.value(document.get())]))
            return false;
    }
    return true;
}

bool InventoryListState::groupedAlready() const
{
    if (!grouped_ || gathering_)
        return false;
    std::size_t next = 0;
    for (const auto& document : documents_.all()) {
        if (document->excludedFromLibrary())
            continue;
        // Checking next against the size first keeps the index in range when more documents are
        // included than were grouped.
        if (next == grouped_->size() || !(bibliographyOf(*document) == (*grouped_)[next]))
            return false;
        ++next;
    }
    return next == grouped_->size();
}

QCoro::Task<> InventoryListState::makeSortKeys()
{
    const QPointer<InventoryListState> self(this);
    const std::uint64_t taken = documentsTaken_;
    // A sort or search asked for before this turn made them already.
    if (documents_.hasSortKeys()) {
        makingSortKeys_ = false;
        emit changed();
        co_return;
    }
    // The values are copied on the main thread; the pool thread only builds keys from its own
    // copy.
    auto make = [values = documents_.sortKeyValues()]() mutable {
        return std::make_shared<InventorySortKeys>(std::move(values));
    };
    auto keys = co_await offMainThread(std::move(make));
    // The result is dropped if this object is gone, newer documents were taken, or the keys are no
    // longer wanted.
    if (!self || documentsTaken_ != taken || !makingSortKeys_)
        co_return;
    makingSortKeys_ = false;
    // A sort or search asked for meanwhile made them already.
    if (documents_.hasSortKeys()) {
        emit changed();
        co_return;
    }
    documents_.setSortKeys(std::move(keys));
    // Rows are rebuilt only when they were held back for these keys.
    if (rowsAwaitSortKeys_)
        updateVisibleDocuments();
    emit changed();
}

void InventoryListState::updateVisibleDocuments()
{
    rowsAwaitSortKeys_ = false;
    visible_ = documents_.visible(showOnlyNeedsAttention_, trimmedSearchText(), sortOrder_);
    emit visibleDocumentsChanged();
}

void InventoryListState::toggleNeedsAttention()
{
    showOnlyNeedsAttention_ = !showOnlyNeedsAttention_;
    updateVisibleDocuments();
    emit changed();
}

void InventoryListState::showAllDocuments()
{
    if (showOnlyNeedsAttention_)
        toggleNeedsAttention();
}

void InventoryListState::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    updateVisibleDocuments();
    emit changed();
}

QString InventoryListState::trimmedSearchText() const
{
    // Only spaces and tabs are trimmed, not other whitespace.
    const auto isBlank = [](QChar character) { return character == u' ' || character == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = searchText_.size();
    while (begin < end && isBlank(searchText_[begin]))
        ++begin;
    while (end > begin && isBlank(searchText_[end - 1]))
        --end;
    return searchText_.mid(begin, end - begin);
}

std::optional<QString> InventoryListState::resultCountText() const
{
    // A result count shows only while a search is active.
    if (trimmedSearchText().isEmpty())
        return std::nullopt;
    return InventoryTexts::resultCount(int(visible_.size()));
}

void InventoryListState::setSortOrder(std::optional<InventorySortOrder> sortOrder)
{
    // An equal sort order sends no signal.
    if (sortOrder == sortOrder_)
        return;
    sortOrder_ = sortOrder;
    updateVisibleDocuments();
    emit changed();
}

void InventoryListState::setSelection(QSet<QUuid> selection)
{
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    emit selectionChanged();
    emit changed();
}

InventoryListState::Documents InventoryListState::selectedDocuments() const
{
    // The selected documents come in batch order, and ids with no document in the batch are
    // ignored.
    Documents selected;
    if (selection_.isEmpty())
        return selected;
    for (const auto& document : documents_.all()) {
        if (selection_.contains(document->id()))
            selected.push_back(document);
    }
    return selected;
}

void InventoryListState::selectAllVisible()
{
    // The selection is replaced by exactly the visible rows, so hidden rows that were selected are
    // dropped.
    QSet<QUuid> all;
    all.reserve(qsizetype(visible_.size()));
    for (const auto& document : visible_)
        all.insert(document->id());
    setSelection(std::move(all));
}

void InventoryListState::clearSelection()
{
    setSelection({});
}

InventoryListState::Documents InventoryListState::menuTargets(const QSet<QUuid>& ids) const
{
    Documents targets;
    // Only visible documents count, in the order of the table's rows.
    for (const auto& document : visible_) {
        if (ids.contains(document->id()))
            targets.push_back(document);
    }
    return targets;
}

} // namespace quillbrae
