/*
 * Applies the user's review decisions to documents through two helpers, one for accepting and one
 * for dismissing or restoring, and ends each public operation with a single save of the given
 * context. The list forms mark every document first and save once, so one save covers the whole
 * batch. acceptVerified filters through verifiedWaiting and skips the save entirely when nothing
 * qualifies.
 */
#include "Resolution/ReviewCoordinator.h"

#include "Foundation/DocumentEntity.h"
#include "Store/StoreContext.h"

#include <algorithm>
#include <iterator>

namespace quillbrae {
namespace {

void markAccepted(DocumentEntity& document)
{
    // Accepting touches only the review flags; an exclusion set earlier is kept.
    document.setNeedsReview(false);
    document.setReviewedByUser(true);
}

// Dismissing is a decision of the user like accepting; restoring lifts only the exclusion.
void markExcluded(DocumentEntity& document, bool excluded)
{
    document.setExcludedFromLibrary(excluded);
    // Restoring (excluded false) leaves the review flags as they were, so a document dismissed
    // straight from review comes back still needing review.
    if (excluded)
        markAccepted(document);
}

} // namespace

void ReviewCoordinator::accept(const std::vector<std::shared_ptr<DocumentEntity>>& documents, StoreContext& context)
{
    for (const auto& document : documents)
        markAccepted(*document);
    context.save();
}

void ReviewCoordinator::accept(DocumentEntity& document, StoreContext& context)
{
    markAccepted(document);
    context.save();
}

std::vector<std::shared_ptr<DocumentEntity>>
ReviewCoordinator::verifiedWaiting(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    std::vector<std::shared_ptr<DocumentEntity>> waiting;
    std::ranges::copy_if(documents, std::back_inserter(waiting), [](const auto& document) {
        // Documents already accepted or dismissed are left out, so a second call finds none of
        // those the first one took.
        return document->isVerified() && !document->excludedFromLibrary() && !document->reviewedByUser();
    });
    return waiting;
}

int ReviewCoordinator::acceptVerified(const std::vector<std::shared_ptr<DocumentEntity>>& documents,
                                      StoreContext& context)
{
    const std::vector<std::shared_ptr<DocumentEntity>> waiting = verifiedWaiting(documents);
    // Returning before accept keeps the context's pending edits unsaved when nothing qualifies.
    if (waiting.empty())
        return 0;
    accept(waiting, context);
    return int(waiting.size());
}

void ReviewCoordinator::setExcluded(DocumentEntity& document, bool excluded, StoreContext& context)
{
    markExcluded(document, excluded);
    context.save();
}

void ReviewCoordinator::setExcluded(const std::vector<std::shared_ptr<DocumentEntity>>& documents, bool excluded,
                                    StoreContext& context)
{
    for (const auto& document : documents)
        markExcluded(*document, excluded);
    context.save();
}

} // namespace quillbrae
