/*
 * Counts the distinct contents of a scan snapshot, and writes and reads the snapshot as a JSON
 * object whose two lists are both required.
 */
#include "Citation/InventorySnapshot.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

std::int64_t InventorySnapshot::uniqueContentCount() const
{
    auto count = static_cast<std::int64_t>(documents.size());
    // A group of n members removes n - 1, so five documents with groups of three and two give 5 -
    // 2 - 1 = 2. An empty group is skipped, since 0 - 1 would add one.
    for (const auto& group : exactDuplicateGroups) {
        if (!group.memberIDs.empty())
            count -= static_cast<std::int64_t>(group.memberIDs.size()) - 1;
    }
    return count;
}

InventorySnapshot InventorySnapshot::fromJSON(const JSONReader& reader)
{
    return {.documents = reader.required<std::vector<DocumentDescriptor>>("documents"),
            .exactDuplicateGroups = reader.required<std::vector<ExactDuplicateGroup>>("exactDuplicateGroups")};
}

void to_json(nlohmann::ordered_json& json, const InventorySnapshot& snapshot)
{
    json = nlohmann::ordered_json::object();
    json["documents"] = snapshot.documents;
    json["exactDuplicateGroups"] = snapshot.exactDuplicateGroups;
}

} // namespace quillbrae
