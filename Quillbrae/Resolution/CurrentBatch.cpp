/*
 * Finds an entity again by its id: the batch among all batches fetched from the context, or the
 * document among the batch's current documents. Each gives null when nothing matches.
 */
#include "Resolution/CurrentBatch.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/StoreContext.h"

#include <algorithm>

namespace quillbrae {

std::shared_ptr<BatchEntity> currentBatch(StoreContext& context, const QUuid& batchID)
{
    // Every batch is fetched and scanned in order, and the first with a matching id wins.
    const auto batches = context.fetchAll<BatchEntity>();
    const auto found = std::ranges::find_if(batches, [&](const auto& batch) { return batch->id() == batchID; });
    return found == batches.end() ? nullptr : *found;
}

std::shared_ptr<DocumentEntity> currentDocument(const BatchEntity& batch, const QUuid& documentID)
{
    const auto documents = batch.documents();
    const auto found =
        std::ranges::find_if(documents, [&](const auto& document) { return document->id() == documentID; });
    return found == documents.end() ? nullptr : *found;
}

} // namespace quillbrae
