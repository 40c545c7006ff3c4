#pragma once

#include "Store/EntityType.h"

#include <QString>

#include <vector>

namespace quillbrae {

// The entity types a store holds, in registration order, and the schema version it records.
// A reference may only point at a type registered before its own: saves insert in this order.
struct StoreSchema {
    QString version;
    std::vector<const EntityType*> entityTypes;
};

} // namespace quillbrae
