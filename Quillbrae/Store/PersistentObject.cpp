/*
 * Passes an object's change notices and payload reads on to the context that holds it.
 */
#include "Store/PersistentObject.h"

#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"

namespace quillbrae {

void PersistentObject::willChange()
{
    if (context_)
        context_->objectWillChange(*this);
}

std::optional<QByteArray> PersistentObject::storedPayload(const Payload& payload) const
{
    // With no context there is no store to read from.
    if (!context_)
        throw ObjectStoreError(ObjectStoreError::Kind::notInStore, {});
    return context_->readPayload(*this, payload);
}

} // namespace quillbrae
