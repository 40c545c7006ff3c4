#pragma once

#include <QUuid>

#include <memory>

namespace quillbrae {

class BatchEntity;
class DocumentEntity;
class StoreContext;

// A run that waits gives the main thread to others, who may delete its batch or documents
// meanwhile; so after each wait a run finds them again by id rather than trusting what it held.

// The batch with this id as it stands in the context, or none once it was deleted there or by a
// save of another context. Throws ObjectStoreError.
std::shared_ptr<BatchEntity> currentBatch(StoreContext& context, const QUuid& batchID);

// The batch's document with this id, or none once it left the batch.
std::shared_ptr<DocumentEntity> currentDocument(const BatchEntity& batch, const QUuid& documentID);

} // namespace quillbrae
