/*
 * Gives each ObjectStoreError a fixed name per kind for what(), which the app can log or match.
 * The constructor only stores the kind and details.
 */
#include "Store/ObjectStoreError.h"

namespace quillbrae {

ObjectStoreError::ObjectStoreError(Kind kind, Details details) : kind_(kind), details_(std::move(details))
{
}

const char* ObjectStoreError::what() const noexcept
{
    switch (kind_) {
    case Kind::cannotOpen:
        return "ObjectStoreError.cannotOpen";
    case Kind::notAStore:
        return "ObjectStoreError.notAStore";
    case Kind::schemaMismatch:
        return "ObjectStoreError.schemaMismatch";
    case Kind::databaseFailure:
        return "ObjectStoreError.databaseFailure";
    case Kind::payloadFailure:
        return "ObjectStoreError.payloadFailure";
    case Kind::notInStore:
        return "ObjectStoreError.notInStore";
    case Kind::inUse:
        return "ObjectStoreError.inUse";
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer, because
    // every enumerator returns above.
    return "ObjectStoreError";
}

} // namespace quillbrae
