#include "Store/ObjectStoreError.h"

namespace quillbrae {

ObjectStoreError::ObjectStoreError(Kind kind, Details details)
    : kind_(kind)
    , details_(std::move(details))
{
}

const char* ObjectStoreError::what() const noexcept
{
    switch (kind_) {
    case Kind::cannotOpen:
        return "object store: cannot open";
    case Kind::notAStore:
        return "object store: not an SQLite database";
    case Kind::schemaMismatch:
        return "object store: another schema";
    case Kind::databaseFailure:
        return "object store: database failure";
    case Kind::payloadFailure:
        return "object store: payload file failure";
    case Kind::notInStore:
        return "object store: object not in a store";
    }
    return "object store error";
}

} // namespace quillbrae
