/*
 * Keeps a batch's documents as rows in relative-path order, with running totals (needs review,
 * accepted, identified, verified, verified and waiting, included, hash copies) kept by adding and
 * subtracting per-document tallies. documentIndexOfRow_ and rowOfDocumentIndex_ are inverse maps
 * between row positions and positions in documents_, and every change must keep both in step. The
 * constructor reuses a previous instance's path order and sort keys when the documents and paths
 * are unchanged. takeChanges updates tallies, rows and keys in place and moves renamed documents.
 * visible filters and orders the rows for display, building the sort keys on first need.
 */
#include "Library/InventoryDocuments.h"

#include "Library/OrderedInsertion.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <stdexcept>

namespace quillbrae {
// Rank used to sort by the decision column: accepted 0, needs review 1, not yet accepted 2, and
// dismissed, like any value the switch does not list, 3.
int decisionRank(DocumentDecision decision)
{
    switch (decision) {
    case DocumentDecision::accepted:
        return 0;
    case DocumentDecision::needsReview:
        return 1;
    case DocumentDecision::notYetAccepted:
        return 2;
    case DocumentDecision::dismissed:
        break;
    }
    return 3;
}

// Delegates with an empty previous instance, so nothing is reused.
InventoryDocuments::InventoryDocuments(Documents documents, std::int64_t skippedFileCount)
    : InventoryDocuments(std::move(documents), skippedFileCount, InventoryDocuments())
{
}

InventoryDocuments::InventoryDocuments(Documents documents, std::int64_t skippedFileCount,
                                       const InventoryDocuments& previous)
    : documents_(std::move(documents))
{
    counts_.skipped = skippedFileCount;
    const std::size_t count = documents_.size();
    tallies_.reserve(count);
    paths_.reserve(count);
    hashCounts_.reserve(qsizetype(count));
    for (std::size_t index = 0; index < count; ++index) {
        const DocumentEntity& document = *documents_[index];
        tallies_.push_back(Tally::of(document));
        // Each tally is added as it is made, so the counts start out as the totals of all
        // documents.
        this->count(tallies_.back(), 1);
        paths_.push_back(document.relativePath());
    }

    // The documents are compared by pointer, so rows are reused only for the very same entities
    // with unchanged paths.
    const bool sameRows = previous.documents_ == documents_ && previous.paths_ == paths_;
    if (sameRows) {
        pathKeys_ = previous.pathKeys_;
        documentIndexOfRow_ = previous.documentIndexOfRow_;
    } else {
        pathKeys_.reserve(count);
        for (const QString& path : paths_)
            pathKeys_.emplace_back(path);
        documentIndexOfRow_.resize(count);
        std::iota(documentIndexOfRow_.begin(), documentIndexOfRow_.end(), std::size_t(0));
        // Ties between equal path keys go to the lower document index, which gives a strict order
        // and the same rows on every build.
        std::ranges::sort(documentIndexOfRow_,
                          [this](std::size_t left, std::size_t right) { return pathRowBefore(left, right); });
    }
    placeRows();

    // Previous keys stand only if every row still matches the values they hold; if one row
    // differs, new keys are made from the current values and the previous keys.
    if (sameRows && previous.keys_) {
        // After most saves (a decision) no value the keys read changed, and the keys stand.
        bool keysStand = true;
        for (std::size_t row = 0; keysStand && row < rows_.size(); ++row)
            keysStand = previous.keys_->holdsValuesOf(row, *rows_[row].document);
        keys_ = keysStand ? previous.keys_ : std::make_shared<InventorySortKeys>(sortKeyValues(), *previous.keys_);
    } else if (rows_.size() <= kKeysMadeAtOnce) {
        keys_ = std::make_shared<InventorySortKeys>(sortKeyValues());
    }
}

InventoryDocuments::Tally InventoryDocuments::Tally::of(const DocumentEntity& document)
{
    const bool included = !document.excludedFromLibrary();
    return {.needsReview = document.needsReview(),
            .accepted = document.isAccepted(),
            .identified = document.extractedTitle().has_value(),
            .verified = document.isVerified(),
            .verifiedWaiting = document.isVerified() && included && !document.reviewedByUser(),
            .included = included,
            .sha256 = document.sha256()};
}

// Sign +1 adds a tally and -1 removes it; an update subtracts the old tally and then adds the new
// one.
void InventoryDocuments::count(const Tally& tally, int sign)
{
    counts_.needsReview += sign * int(tally.needsReview);
    acceptedCount_ += sign * int(tally.accepted);
    counts_.identified += sign * int(tally.identified);
    counts_.verified += sign * int(tally.verified);
    verifiedWaitingCount_ += sign * int(tally.verifiedWaiting);
    // Excluded documents change none of the included or hash counts.
    if (!tally.included)
        return;
    includedCount_ += sign;
    // A copy repeats the first document of its hash: a hash held n times adds n - 1 copies.
    int& holders = hashCounts_[tally.sha256];
    holders += sign;
    if (holders == 0)
        hashCounts_.remove(tally.sha256);
}

bool InventoryDocuments::pathRowBefore(std::size_t leftDocument, std::size_t rightDocument) const
{
    const int order = RelativePathSortKey::compare(pathKeys_[leftDocument], pathKeys_[rightDocument]);
    return order < 0 || (order == 0 && leftDocument < rightDocument);
}

// Rebuilds rows_ in path order from documentIndexOfRow_ and fills in its inverse. Each row keeps
// the document, its decision rank and whether it needs review, so filtering and decision sorting
// do not read the entity again.
void InventoryDocuments::placeRows()
{
    rows_.clear();
    rows_.reserve(documents_.size());
    rowOfDocumentIndex_.resize(documents_.size());
    for (std::size_t row = 0; row < documentIndexOfRow_.size(); ++row) {
        const std::size_t index = documentIndexOfRow_[row];
        const DocumentEntity& document = *documents_[index];
        rows_.push_back({&document, decisionRank(document.decision()), document.needsReview()});
        rowOfDocumentIndex_[index] = std::uint32_t(row);
    }
}

void InventoryDocuments::takeChanges(const Documents& changed, std::int64_t skippedFileCount)
{
    counts_.skipped = skippedFileCount;
    std::vector<std::size_t> changedIndexes;
    changedIndexes.reserve(changed.size());
    std::vector<std::size_t> renamed;
    // Maps each entity pointer to its index; every document in `changed` must be one of these
    // entities.
    if (indexOfDocument_.empty()) {
        // Made on the first change, so that reading a batch whole does not pay for it.
        indexOfDocument_.reserve(documents_.size());
        for (std::size_t index = 0; index < documents_.size(); ++index)
            indexOfDocument_.emplace(documents_[index].get(), index);
    }
    for (const auto& document : changed) {
        const auto found = indexOfDocument_.find(document.get());
        if (found == indexOfDocument_.end())
            throw std::invalid_argument("a changed document that was not taken");
        const std::size_t index = found->second;
        changedIndexes.push_back(index);
        count(tallies_[index], -1);
        tallies_[index] = Tally::of(*document);
        count(tallies_[index], 1);
        // The row is first updated where it stands; moving it is left to the reordering below.
        rows_[rowOfDocumentIndex_[index]] = {document.get(), decisionRank(document->decision()),
                                             document->needsReview()};
        if (paths_[index] != document->relativePath()) {
            paths_[index] = document->relativePath();
            pathKeys_[index] = RelativePathSortKey(paths_[index]);
            renamed.push_back(index);
        }
    }

    // The row positions from before any move, needed both to carry Row entries to their new places
    // and because the keys are still laid out in the old row order.
    const std::vector<std::uint32_t> previousRowOfDocument = rowOfDocumentIndex_;
    bool rowsMoved = false;
    if (!renamed.empty()) {
        // The other rows keep their order; the renamed ones are put in at their new places.
        std::vector<bool> isRenamed(documents_.size());
        for (const std::size_t index : renamed)
            isRenamed[index] = true;
        std::vector<std::size_t> order;
        order.reserve(documents_.size());
        std::ranges::copy_if(documentIndexOfRow_, std::back_inserter(order),
                             [&isRenamed](std::size_t index) { return !isRenamed[index]; });
        insertInOrder(order, std::move(renamed),
                      [this](std::size_t left, std::size_t right) { return pathRowBefore(left, right); });
        // A rename that leaves the path order unchanged moves no rows.
        rowsMoved = order != documentIndexOfRow_;
        documentIndexOfRow_ = std::move(order);
    }
    if (rowsMoved) {
        std::vector<Row> rows;
        rows.reserve(rows_.size());
        for (std::uint32_t row = 0; row < documentIndexOfRow_.size(); ++row) {
            const std::size_t index = documentIndexOfRow_[row];
            rows.push_back(rows_[previousRowOfDocument[index]]);
            rowOfDocumentIndex_[index] = row;
        }
        rows_ = std::move(rows);
    }

    if (!keys_)
        return;
    std::vector<InventorySortKeys::ChangedRow> changedRows;
    for (const std::size_t index : changedIndexes) {
        const DocumentEntity& document = *documents_[index];
        // Checked at the old row, because the keys have not yet been reordered.
        if (!keys_->holdsValuesOf(previousRowOfDocument[index], document))
            changedRows.push_back({rowOfDocumentIndex_[index], InventorySortKeys::valuesOf(document)});
    }
    if (!rowsMoved && changedRows.empty())
        return;
    // For each new row, its old row. For example, if the document at old row 0 moves to row 2,
    // then previousRowOfRow is [1, 2, 0].
    std::vector<std::uint32_t> previousRowOfRow(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row)
        previousRowOfRow[row] = previousRowOfDocument[documentIndexOfRow_[row]];
    // Keys can be shared with another instance (the constructor reuses them, and setSortKeys takes
    // them from outside), so they are copied before they change.
    if (keys_.use_count() > 1)
        keys_ = std::make_shared<InventorySortKeys>(*keys_);
    keys_->takeChanges(previousRowOfRow, std::move(changedRows));
}

std::vector<InventorySortKeys::Values> InventoryDocuments::sortKeyValues() const
{
    std::vector<InventorySortKeys::Values> values;
    values.reserve(rows_.size());
    for (const Row& row : rows_)
        values.push_back(InventorySortKeys::valuesOf(*row.document));
    return values;
}

void InventoryDocuments::setSortKeys(std::shared_ptr<InventorySortKeys> keys)
{
    // Only the row count is checked against the current rows.
    if (keys->rowCount() != rows_.size())
        throw std::invalid_argument("sort keys of other documents");
    keys_ = std::move(keys);
}

const InventorySortKeys& InventoryDocuments::sortKeys() const
{
    // Built on first use from the current rows, even though the method is const.
    if (!keys_)
        keys_ = std::make_shared<InventorySortKeys>(sortKeyValues());
    return *keys_;
}

// The index of a column's text order in the sort keys; decision and library return -1 and have no
// text order.
int InventoryDocuments::sortTextIndex(InventoryColumn column)
{
    switch (column) {
    case InventoryColumn::proposedName:
        return 0;
    case InventoryColumn::author:
        return 1;
    case InventoryColumn::year:
        return 2;
    case InventoryColumn::doi:
        return 3;
    case InventoryColumn::status:
        return 4;
    case InventoryColumn::decision:
    case InventoryColumn::library:
        break;
    }
    return -1;
}

std::shared_ptr<DocumentEntity> InventoryDocuments::find(const QUuid& id) const
{
    // A linear search by id; returns nullptr when no document has it.
    const auto found = std::ranges::find_if(documents_, [&id](const auto& document) { return document->id() == id; });
    return found == documents_.end() ? nullptr : *found;
}

InventoryDocuments::Documents InventoryDocuments::acceptedDocuments() const
{
    Documents accepted;
    // Walking the rows gives accepted documents in path order.
    for (const std::size_t index : documentIndexOfRow_) {
        if (documents_[index]->isAccepted())
            accepted.push_back(documents_[index]);
    }
    return accepted;
}

bool InventoryDocuments::readsSortKeys(const QString& searchText, const std::optional<InventorySortOrder>& sortOrder)
{
    // The keys are needed only to search or to sort by a column with a text order.
    return !searchText.isEmpty() || (sortOrder && sortTextIndex(sortOrder->column) >= 0);
}

InventoryDocuments::Documents InventoryDocuments::visible(bool onlyNeedsAttention, const QString& searchText,
                                                          const std::optional<InventorySortOrder>& sortOrder) const
{
    const int textColumn = sortOrder ? sortTextIndex(sortOrder->column) : -1;
    // keys may be null, but it is only dereferenced when the search text is not empty or
    // textColumn is 0 or more, and either case makes readsSortKeys true.
    const InventorySortKeys* keys = readsSortKeys(searchText, sortOrder) ? &sortKeys() : nullptr;
    const QString foldedSearchText = searchText.toCaseFolded();
    const auto shows = [&](std::uint32_t row) {
        if (onlyNeedsAttention && !rows_[row].needsReview)
            return false;
        return searchText.isEmpty() || keys->matches(row, foldedSearchText);
    };

    std::vector<std::uint32_t> shown;
    shown.reserve(rows_.size());
    if (textColumn >= 0) {
        // The column's order, filtered, is the order of the rows shown.
        const std::vector<std::uint32_t>& order = keys->order(textColumn);
        if (sortOrder->ascending) {
            std::ranges::copy_if(order, std::back_inserter(shown), shows);
        } else {
            // The runs of equal texts from the last to the first, each still in the order of the paths.
            for (std::size_t end = order.size(); end > 0;) {
                std::size_t begin = end - 1;
                while (begin > 0 && keys->sameText(textColumn, order[begin - 1], order[end - 1]))
                    --begin;
                std::copy_if(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(end),
                             std::back_inserter(shown), shows);
                end = begin;
            }
        }
    } else {
        for (std::uint32_t row = 0; row < rows_.size(); ++row) {
            if (shows(row))
                shown.push_back(row);
        }
        // The stable sort keeps path order within each decision rank.
        if (sortOrder && sortOrder->column == InventoryColumn::decision) {
            const bool ascending = sortOrder->ascending;
            std::ranges::stable_sort(shown, [this, ascending](std::uint32_t left, std::uint32_t right) {
                const int a = rows_[left].decisionRank;
                const int b = rows_[right].decisionRank;
                return ascending ? a < b : b < a;
            });
        }
    }

    Documents result;
    result.reserve(shown.size());
    for (const std::uint32_t row : shown)
        result.push_back(documents_[documentIndexOfRow_[row]]);
    return result;
}

} // namespace quillbrae
