#pragma once

#include "Platform/UUID.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// Images whose perceptual hashes lie close together.
struct PerceptualDuplicateGroup {
    // The canonical text of the first member's id.
    std::string id;
    // In the order of their ids' canonical texts.
    std::vector<UUID> memberIDs;
    // The largest Hamming distance between any two members' hashes; grouping is transitive, so it
    // can pass the threshold.
    int maxDistance;

    // Every key is required.
    static PerceptualDuplicateGroup fromJSON(const JSONReader& reader);

    friend bool operator==(const PerceptualDuplicateGroup&, const PerceptualDuplicateGroup&) = default;
};

// {"id", "memberIDs", "maxDistance"}.
void to_json(nlohmann::ordered_json& json, const PerceptualDuplicateGroup& group);

} // namespace quillbrae
