#pragma once

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/StoreSchema.h"

namespace quillbrae {

// A store of batches and their documents only, for tests of the store and of the scan that need
// none of the research entities.
inline StoreSchema batchStoreSchema()
{
    return {"1.0.0", {&BatchEntity::mapping(), &DocumentEntity::mapping()}};
}

} // namespace quillbrae
