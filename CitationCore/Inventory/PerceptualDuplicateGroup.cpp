/*
 * Converts a perceptual duplicate group to and from JSON under the keys id, memberIDs and
 * maxDistance. Reading requires all three keys; writing replaces whatever the target held.
 */
#include "Inventory/PerceptualDuplicateGroup.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

PerceptualDuplicateGroup PerceptualDuplicateGroup::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("id"), reader.required<std::vector<UUID>>("memberIDs"),
            reader.required<int>("maxDistance")};
}

void to_json(nlohmann::ordered_json& json, const PerceptualDuplicateGroup& group)
{
    // Starting from a fresh object drops any earlier content; ordered_json keeps the keys in the
    // order they are set.
    json = nlohmann::ordered_json::object();
    json["id"] = group.id;
    json["memberIDs"] = group.memberIDs;
    json["maxDistance"] = group.maxDistance;
}

} // namespace quillbrae
