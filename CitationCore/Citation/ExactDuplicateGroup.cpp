/*
 * Reads, compares and writes a group of files with identical content: fromJSON requires both keys,
 * equality takes ids as canonically equivalent text and member IDs exactly and in order, and
 * to_json writes "id" then "memberIDs".
 */
#include "Citation/ExactDuplicateGroup.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

ExactDuplicateGroup ExactDuplicateGroup::fromJSON(const JSONReader& reader)
{
    return {.id = reader.required<std::string>("id"), .memberIDs = reader.required<std::vector<UUID>>("memberIDs")};
}

bool operator==(const ExactDuplicateGroup& lhs, const ExactDuplicateGroup& rhs)
{
    return canonicallyEquivalent(lhs.id, rhs.id) && lhs.memberIDs == rhs.memberIDs;
}

void to_json(nlohmann::ordered_json& json, const ExactDuplicateGroup& group)
{
    json = nlohmann::ordered_json::object();
    json["id"] = group.id;
    json["memberIDs"] = group.memberIDs;
}

} // namespace quillbrae
