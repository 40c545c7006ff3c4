#include "Library/InventoryDocuments.h"

#include "Library/RelativePathOrder.h"

#include <algorithm>
#include <numeric>

namespace quillbrae {
namespace {

QString sortText(const std::optional<QString>& value)
{
    return value ? value->toCaseFolded() : QString();
}

QString sortText(const DocumentEntity& document, int index)
{
    switch (index) {
    case 0:
        return document.displayTitle().toCaseFolded();
    case 1:
        return sortText(document.extractedAuthor());
    case 2:
        return sortText(document.extractedYear());
    case 3:
        return sortText(document.extractedDOI());
    default:
        return document.extractionState().toCaseFolded();
    }
}

} // namespace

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
    // Equal hashes end up side by side once sorted; each run of them repeats its first one.
    std::vector<QStringView> hashes;
    hashes.reserve(documents_.size());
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
            hashes.emplace_back(document->sha256());
    }
    std::ranges::sort(hashes);
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i] == hashes[i - 1])
            ++exactDuplicateCount_;
    }

    paths_.reserve(documents_.size());
    for (const auto& document : documents_)
        paths_.push_back(document->relativePath());
    if (previous.documents_ == documents_ && previous.paths_ == paths_) {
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
}

const std::vector<QString>& InventoryDocuments::sortTexts(int index) const
{
    std::vector<QString>& texts = sortTexts_[std::size_t(index)];
    if (texts.empty() && !rows_.empty()) {
        texts.reserve(rows_.size());
        for (const Row& row : rows_)
            texts.push_back(sortText(*row.document, index));
    }
    return texts;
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

InventoryDocuments::Documents InventoryDocuments::visible(bool onlyNeedsAttention, const QString& searchText,
                                                          const std::optional<InventorySortOrder>& sortOrder) const
{
    std::vector<std::size_t> shown;
    shown.reserve(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (onlyNeedsAttention && !rows_[row].needsReview)
            continue;
        if (!searchText.isEmpty() && !rows_[row].document->matches(searchText))
            continue;
        shown.push_back(row);
    }

    if (sortOrder && sortOrder->column != InventoryColumn::library) {
        const bool ascending = sortOrder->ascending;
        if (sortOrder->column == InventoryColumn::decision) {
            std::ranges::stable_sort(shown, [this, ascending](std::size_t left, std::size_t right) {
                const int a = rows_[left].decisionRank;
                const int b = rows_[right].decisionRank;
                return ascending ? a < b : b < a;
            });
        } else {
            const std::vector<QString>& texts = sortTexts(sortTextIndex(sortOrder->column));
            std::ranges::stable_sort(shown, [&texts, ascending](std::size_t left, std::size_t right) {
                return ascending ? texts[left] < texts[right] : texts[right] < texts[left];
            });
        }
    }

    Documents result;
    result.reserve(shown.size());
    for (const std::size_t row : shown)
        result.push_back(documents_[documentIndexOfRow_[row]]);
    return result;
}

} // namespace quillbrae
