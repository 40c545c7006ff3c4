#pragma once

#include "Citation/DocumentDescriptor.h"
#include "Citation/ExactDuplicateGroup.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillbrae {

class JSONReader;

// The descriptors of one scan with its groups of identical content.
struct InventorySnapshot {
    std::vector<DocumentDescriptor> documents;
    std::vector<ExactDuplicateGroup> exactDuplicateGroups;

    // The number of distinct contents: each group stands for one of its members. Derived, never
    // coded. The groups are taken as they are, so groups naming more members than there are
    // documents give a count below zero.
    std::int64_t uniqueContentCount() const;

    // Both keys are required.
    static InventorySnapshot fromJSON(const JSONReader& reader);

    friend bool operator==(const InventorySnapshot& lhs, const InventorySnapshot& rhs) = default;
};

void to_json(nlohmann::ordered_json& json, const InventorySnapshot& snapshot);

} // namespace quillbrae
