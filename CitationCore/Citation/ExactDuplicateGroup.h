#pragma once

#include "Platform/UUID.h"

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillbrae {

class JSONReader;

// Scanned files with identical content.
struct ExactDuplicateGroup {
    // Names the group (the duplicate grouping uses the content hash its members share); also its
    // identity in lists.
    std::string id;
    // The `id` of every descriptor in the group, in order.
    std::vector<UUID> memberIDs;

    // Both keys are required.
    static ExactDuplicateGroup fromJSON(const JSONReader& reader);

    friend bool operator==(const ExactDuplicateGroup& lhs, const ExactDuplicateGroup& rhs);
};

void to_json(nlohmann::ordered_json& json, const ExactDuplicateGroup& group);

} // namespace quillbrae
