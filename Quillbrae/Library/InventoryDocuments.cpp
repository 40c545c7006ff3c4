#include "Library/InventoryDocuments.h"

#include "Library/RelativePathOrder.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <stdexcept>

namespace quillbrae {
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

InventoryDocuments::InventoryDocuments(Documents documents, std::int64_t skippedFileCount)
    : InventoryDocuments(std::move(documents), skippedFileCount, InventoryDocuments())
{
}

InventoryDocuments::InventoryDocuments(Documents documents, std::int64_t skippedFileCount,
                                       const InventoryDocuments& previous)
    : documents_(std::move(documents))
{
    counts_.skipped = skippedFileCount;
    hashes_.reserve(documents_.size());
    for (const auto& document : documents_) {
        if (document->needsReview())
            ++counts_.needsReview;
        if (document->isAccepted())
            ++acceptedCount_;
        if (document->extractedTitle())
            ++counts_.identified;
        if (document->isVerified()) {
            ++counts_.verified;
            if (!document->excludedFromLibrary() && !document->reviewedByUser())
                hasVerifiedWaiting_ = true;
        }
        if (!document->excludedFromLibrary())
            hashes_.push_back(document->sha256());
    }
    if (hashes_ == previous.hashes_) {
        // Hashes rarely change after a scan: most saves leave the copies as they were.
        exactDuplicateCount_ = previous.exactDuplicateCount_;
    } else {
        // Equal hashes end up side by side once sorted; each run of them repeats its first one.
        std::vector<QStringView> sorted(hashes_.begin(), hashes_.end());
        std::ranges::sort(sorted);
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (sorted[i] == sorted[i - 1])
                ++exactDuplicateCount_;
        }
    }

    paths_.reserve(documents_.size());
    for (const auto& document : documents_)
        paths_.push_back(document->relativePath());
    const bool sameRows = previous.documents_ == documents_ && previous.paths_ == paths_;
    if (sameRows) {
        documentIndexOfRow_ = previous.documentIndexOfRow_;
    } else {
        std::vector<RelativePathSortKey> pathKeys;
        pathKeys.reserve(documents_.size());
        for (const QString& path : paths_)
            pathKeys.emplace_back(path);
        documentIndexOfRow_.resize(documents_.size());
        std::iota(documentIndexOfRow_.begin(), documentIndexOfRow_.end(), std::size_t(0));
        std::ranges::stable_sort(documentIndexOfRow_, [&pathKeys](std::size_t left, std::size_t right) {
            return pathKeys[left] < pathKeys[right];
        });
    }
    rows_.reserve(documents_.size());
    for (const std::size_t index : documentIndexOfRow_) {
        const DocumentEntity& document = *documents_[index];
        rows_.push_back({&document, decisionRank(document.decision()), document.needsReview()});
    }

    if (sameRows && previous.keys_) {
        // After most saves (a decision) no value the keys read changed, and the keys stand.
        bool keysStand = true;
        for (std::size_t row = 0; keysStand && row < rows_.size(); ++row)
            keysStand = previous.keys_->holdsValuesOf(row, *rows_[row].document);
        keys_ =
            keysStand ? previous.keys_ : std::make_shared<const InventorySortKeys>(sortKeyValues(), *previous.keys_);
    } else if (rows_.size() <= kKeysMadeAtOnce) {
        keys_ = std::make_shared<const InventorySortKeys>(sortKeyValues());
    }
}

std::vector<InventorySortKeys::Values> InventoryDocuments::sortKeyValues() const
{
    std::vector<InventorySortKeys::Values> values;
    values.reserve(rows_.size());
    for (const Row& row : rows_)
        values.push_back(InventorySortKeys::valuesOf(*row.document));
    return values;
}

void InventoryDocuments::setSortKeys(std::shared_ptr<const InventorySortKeys> keys)
{
    if (keys->rowCount() != rows_.size())
        throw std::invalid_argument("sort keys of other documents");
    keys_ = std::move(keys);
}

const InventorySortKeys& InventoryDocuments::sortKeys() const
{
    if (!keys_)
        keys_ = std::make_shared<const InventorySortKeys>(sortKeyValues());
    return *keys_;
}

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
    const auto found = std::ranges::find_if(documents_, [&id](const auto& document) { return document->id() == id; });
    return found == documents_.end() ? nullptr : *found;
}

InventoryDocuments::Documents InventoryDocuments::acceptedDocuments() const
{
    Documents accepted;
    for (const std::size_t index : documentIndexOfRow_) {
        if (documents_[index]->isAccepted())
            accepted.push_back(documents_[index]);
    }
    return accepted;
}

bool InventoryDocuments::readsSortKeys(const QString& searchText, const std::optional<InventorySortOrder>& sortOrder)
{
    return !searchText.isEmpty() || (sortOrder && sortTextIndex(sortOrder->column) >= 0);
}

InventoryDocuments::Documents InventoryDocuments::visible(bool onlyNeedsAttention, const QString& searchText,
                                                          const std::optional<InventorySortOrder>& sortOrder) const
{
    const int textColumn = sortOrder ? sortTextIndex(sortOrder->column) : -1;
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
