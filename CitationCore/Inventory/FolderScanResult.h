#pragma once

#include "Citation/DocumentDescriptor.h"
#include "Inventory/SkippedPath.h"

#include <vector>

namespace quillbrae {

// The documents of one scanned source and the files it looked at and did not take, both in the
// order of their relative paths (digit runs compared by value).
struct FolderScanResult {
    std::vector<DocumentDescriptor> documents;
    std::vector<SkippedPath> skippedPaths;

    friend bool operator==(const FolderScanResult&, const FolderScanResult&) = default;
};

} // namespace quillbrae
