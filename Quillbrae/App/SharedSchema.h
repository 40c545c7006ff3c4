#pragma once

#include "Store/StoreSchema.h"

namespace quillbrae {

// The schema of the app's store: the eleven entity types, batches and documents first, and
// version "1.0.0". Built on first use, the same value afterwards.
const StoreSchema& sharedSchema();

} // namespace quillbrae
