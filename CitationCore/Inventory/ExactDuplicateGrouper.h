#pragma once

#include "Citation/DocumentDescriptor.h"
#include "Citation/InventorySnapshot.h"

#include <vector>

namespace quillbrae {

// Groups scanned documents whose bytes are identical.
namespace ExactDuplicateGrouper {

// The documents unchanged, with one group per hash that two or more of them share (member ids in
// UUID order, groups in hash order). An empty hash makes no group: it means "not hashed".
InventorySnapshot group(const std::vector<DocumentDescriptor>& documents);

} // namespace ExactDuplicateGrouper

} // namespace quillbrae
