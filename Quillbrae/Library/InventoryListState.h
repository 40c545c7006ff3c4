#pragma once

#include "Library/InventoryDocuments.h"
#include "Library/LikelyDuplicateCounter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

// The documents of the batch an inventory screen shows and how the user looks at them: the counts
// derived from the documents, the search, the needs-attention filter and the sort order, the rows
// these leave, and the selection. The groups of likely duplicates are counted on a pool thread,
// from the documents' bibliographies gathered a slice per turn of the event loop,
// and so are the sort keys of a large batch's documents when they are taken anew.
// Taking the documents again keeps the search, the filter, the order and the selection. The same
// documents of a large batch taken again under other paths, with a search or a sort by a text
// column, keep their rows until the new keys are handed over, a moment later.
// Main thread only.
class InventoryListState : public QObject {
    Q_OBJECT

public:
    using Documents = InventoryDocuments::Documents;

    explicit InventoryListState(QObject* parent = nullptr);

    // The batch's documents as they are now, in the batch's order, and its count of skipped files.
    void setDocuments(Documents documents, std::int64_t skippedFileCount);
    // Some of the documents taken last changed, their paths too (see InventoryDocuments::takeChanges):
    // their rows and the counts follow, and nothing else is read again.
    void takeChanges(const Documents& changedDocuments, std::int64_t skippedFileCount);
    // In the batch's order.
    const Documents& documents() const { return documents_.all(); }
    // The sort keys of the documents taken last are being made on a pool thread; a sort or a
    // search asked for meanwhile makes them on the spot.
    bool isMakingSortKeys() const { return makingSortKeys_; }
    std::shared_ptr<DocumentEntity> find(const QUuid& id) const { return documents_.find(id); }

    // Values derived from the documents.
    int needsReviewCount() const { return documents_.needsReviewCount(); }
    int acceptedCount() const { return documents_.acceptedCount(); }
    InventoryCounts inventoryCounts() const { return documents_.counts(); }
    // Both leave dismissed documents out, so that the notices clear once the copies are dismissed.
    int exactDuplicateCount() const { return documents_.exactDuplicateCount(); }
    // The last count until a new one is ready.
    int likelyDuplicateGroupCount() const { return likelyDuplicates_.count(); }
    bool isCountingLikelyDuplicates() const
    {
        return recountScheduled_ || gathering_.has_value() || likelyDuplicates_.isCounting();
    }
    // The most documents whose bibliographies are gathered for the count in one turn of the event
    // loop: the copies of ten thousand take longer than a frame.
    static constexpr std::size_t kBibliographiesPerTurn = 2'000;
    // The accepted documents in the order of their paths.
    Documents acceptedBatchDocuments() const { return documents_.acceptedDocuments(); }
    bool canAcceptAllVerified() const { return documents_.hasVerifiedWaiting(); }

    // The rows of the table: the documents under the filter and the search, in the sort order.
    const Documents& visibleDocuments() const { return visible_; }
    bool showOnlyNeedsAttention() const { return showOnlyNeedsAttention_; }
    void toggleNeedsAttention();
    void showAllDocuments();
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // The search text without blanks (spaces and tabs) at either end.
    QString trimmedSearchText() const;
    // "n results" while a search is active.
    std::optional<QString> resultCountText() const;
    const std::optional<InventorySortOrder>& sortOrder() const { return sortOrder_; }
    void setSortOrder(std::optional<InventorySortOrder> sortOrder);

    // The selection, as document ids; it may name documents no row shows.
    const QSet<QUuid>& selection() const { return selection_; }
    void setSelection(QSet<QUuid> selection);
    // The documents whose ids are selected, in the batch's order.
    Documents selectedDocuments() const;
    void selectAllVisible();
    void clearSelection();
    // The visible documents among the ids, in the order of the rows.
    Documents menuTargets(const QSet<QUuid>& ids) const;

signals:
    // Any value above changed.
    void changed();
    // The rows of the table changed: other documents, another order, or their contents.
    void visibleDocumentsChanged();
    void selectionChanged();

private:
    void updateVisibleDocuments();
    // The documents were taken anew: their sort keys are made on a pool thread when they have none.
    void scheduleSortKeys();
    QCoro::Task<> makeSortKeys();
    void recountLikelyDuplicates();
    QCoro::Task<> gatherBibliographies();
    // The documents not dismissed hold the bibliographies grouped last, in the same order: most
    // saves (a decision, a rename) change nothing the grouping reads, and the last count stands.
    bool groupedAlready() const;
    // The same, when only `changedDocuments` changed since the documents were taken.
    bool groupedAlready(const Documents& changedDocuments) const;
    void scheduleRecount();

    InventoryDocuments documents_;
    // Counts the times the documents were taken, so that keys made for earlier ones are dropped.
    std::uint64_t documentsTaken_ = 0;
    bool makingSortKeys_ = false;
    // The rows stay as they were until the keys being made are handed over.
    bool rowsAwaitSortKeys_ = false;
    // The documents were taken and their likely duplicates are counted from the next turn of the
    // event loop on, so that the rows show first.
    bool recountScheduled_ = false;
    Documents visible_;
    LikelyDuplicateCounter likelyDuplicates_;
    // What the counter was given last.
    LikelyDuplicateCounter::Bibliographies grouped_;
    // The documents taken whose bibliographies are being gathered, a slice per turn.
    std::optional<std::uint64_t> gathering_;
    bool showOnlyNeedsAttention_ = false;
    QString searchText_;
    std::optional<InventorySortOrder> sortOrder_;
    QSet<QUuid> selection_;
};

} // namespace quillbrae
