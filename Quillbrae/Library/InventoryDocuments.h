#pragma once

#include "Foundation/DocumentEntity.h"
#include "Library/InventorySortKeys.h"
#include "Library/RelativePathOrder.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillbrae {

// The inventory table's columns, in their order.
enum class InventoryColumn { proposedName, author, year, doi, decision, status, library };
inline constexpr int kInventoryColumnCount = 7;

// The column the user sorted the table by, and which way.
struct InventorySortOrder {
    InventoryColumn column = InventoryColumn::proposedName;
    bool ascending = true;

    friend bool operator==(const InventorySortOrder&, const InventorySortOrder&) = default;
};

// What the summary filter bar counts.
struct InventoryCounts {
    int identified = 0; // a title is present, an empty one included
    int verified = 0; // a catalog confirmed it and it needs no review
    int needsReview = 0;
    std::int64_t skipped = 0; // files the scan passed over as unsupported

    friend bool operator==(const InventoryCounts&, const InventoryCounts&) = default;
};

// A document's place when the table sorts by its decision: accepted first, dismissed last.
int decisionRank(DocumentDecision decision);

// The documents of one batch as the inventory screen reads them, taken at one moment: the counts
// its bars show and the rows its table lists under a filter, a search and a sort order.
//
// What the screen asks for while the user merely filters or sorts is prepared here so that a
// batch of ten thousand documents still answers within one frame: the counts and the order of
// the paths when the documents are taken; the sort keys and display titles (InventorySortKeys)
// at once for a small batch, and for a large one on a pool thread by the list state, which hands
// them over with setSortKeys. Taken again with the same documents under the same paths, as after
// most saves, the keys are kept, and made again only for documents whose values changed. A sort
// or search asked for before the keys are handed over makes them on the spot.
//
// A save that changed only some of the documents is taken in with takeChanges: the counts, the
// rows and the keys of those documents alone are worked out again, whatever the batch's size.
class InventoryDocuments {
public:
    using Documents = std::vector<std::shared_ptr<DocumentEntity>>;

    InventoryDocuments() = default;
    // The documents in the batch's order, and the batch's count of skipped files.
    InventoryDocuments(Documents documents, std::int64_t skippedFileCount);
    // The same, taking over the order of the paths and the sort keys from `previous` when it held
    // the same documents under the same paths, as after most saves: only the counts, and the keys
    // of documents whose values changed, are worked out again.
    InventoryDocuments(Documents documents, std::int64_t skippedFileCount, const InventoryDocuments& previous);

    // The documents, all of them among all(), changed since they were taken (their paths too); the
    // batch's count of skipped files is taken again with them. Throws std::invalid_argument for a
    // document that is not among all().
    void takeChanges(const Documents& changed, std::int64_t skippedFileCount);

    // Batches up to this size get their sort keys when their documents are taken.
    static constexpr std::size_t kKeysMadeAtOnce = 1'000;
    bool hasSortKeys() const { return keys_ != nullptr; }
    // The values the sort keys are made from, in the order of the paths.
    std::vector<InventorySortKeys::Values> sortKeyValues() const;
    // Keys made from sortKeyValues() of these same documents.
    void setSortKeys(std::shared_ptr<InventorySortKeys> keys);

    // In the batch's order.
    const Documents& all() const { return documents_; }
    std::shared_ptr<DocumentEntity> find(const QUuid& id) const;
    // The document at the index in all() was not dismissed when it was last taken.
    bool wasIncluded(std::size_t index) const { return tallies_[index].included; }

    int needsReviewCount() const { return counts_.needsReview; }
    int acceptedCount() const { return acceptedCount_; }
    const InventoryCounts& counts() const { return counts_; }
    // Copies whose content repeats another document's (equal SHA-256): for each group of equal
    // hashes, its size less one. Dismissed documents are left out, so that dismissing the extra
    // copies clears the notice.
    int exactDuplicateCount() const { return includedCount_ - int(hashCounts_.size()); }
    // Some document a catalog confirmed is waiting for the user to accept it.
    bool hasVerifiedWaiting() const { return verifiedWaitingCount_ > 0; }

    // The accepted documents in the order of their paths.
    Documents acceptedDocuments() const;

    // Whether visible() reads the sort keys for this search and order.
    static bool readsSortKeys(const QString& searchText, const std::optional<InventorySortOrder>& sortOrder);
    // The table's rows: only the documents that need review when `onlyNeedsAttention`, only
    // those that match `searchText` when it is not empty (the caller trims it), sorted by
    // `sortOrder`, or by path when there is none. Equal sort keys keep the order of the paths.
    Documents visible(bool onlyNeedsAttention, const QString& searchText,
                      const std::optional<InventorySortOrder>& sortOrder) const;

private:
    struct Row {
        const DocumentEntity* document;
        int decisionRank;
        bool needsReview;
    };
    // What a document adds to the counts, as it stood when it was last taken.
    struct Tally {
        bool needsReview = false;
        bool accepted = false;
        bool identified = false;
        bool verified = false;
        bool verifiedWaiting = false;
        bool included = false; // not dismissed
        QString sha256;

        static Tally of(const DocumentEntity& document);
    };

    static int sortTextIndex(InventoryColumn column);
    const InventorySortKeys& sortKeys() const;
    void count(const Tally& tally, int sign);
    // Orders the rows by their paths, equal paths in the batch's order.
    bool pathRowBefore(std::size_t leftDocument, std::size_t rightDocument) const;
    void placeRows();

    Documents documents_;
    // Each document's index in all(), once a change was taken in.
    std::unordered_map<const DocumentEntity*, std::size_t> indexOfDocument_;
    // Each document's path when the documents were taken, in their order, and its sort key.
    std::vector<QString> paths_;
    std::vector<RelativePathSortKey> pathKeys_;
    std::vector<Tally> tallies_;
    // How many documents not dismissed hold each content hash.
    QHash<QString, int> hashCounts_;
    // The rows in the order of their paths.
    std::vector<Row> rows_;
    std::vector<std::size_t> documentIndexOfRow_;
    std::vector<std::uint32_t> rowOfDocumentIndex_;
    InventoryCounts counts_;
    int acceptedCount_ = 0;
    int includedCount_ = 0;
    int verifiedWaitingCount_ = 0;
    // Shared with the documents taken before only while they are taken again; changed in place
    // when no one else holds them.
    mutable std::shared_ptr<InventorySortKeys> keys_;
};

} // namespace quillbrae
