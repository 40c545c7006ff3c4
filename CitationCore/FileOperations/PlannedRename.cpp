/*
 * Tells a case-only rename apart, and reads and writes a rename's three fields as JSON.
 */
#include "FileOperations/PlannedRename.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

bool PlannedRename::isCaseOnly() const
{
    // "a.pdf" to "A.pdf" counts; identical paths do not, since nothing would move.
    return oldRelativePath != newRelativePath && lowercased(oldRelativePath) == lowercased(newRelativePath);
}

PlannedRename PlannedRename::fromJSON(const JSONReader& reader)
{
    return {
        .itemID = reader.required<UUID>("itemID"),
        .oldRelativePath = reader.required<std::string>("oldRelativePath"),
        .newRelativePath = reader.required<std::string>("newRelativePath"),
    };
}

void to_json(nlohmann::ordered_json& json, const PlannedRename& rename)
{
    // Starting from an empty object drops whatever json held and makes the keys come out in this
    // order.
    json = nlohmann::ordered_json::object();
    json["itemID"] = rename.itemID;
    json["oldRelativePath"] = rename.oldRelativePath;
    json["newRelativePath"] = rename.newRelativePath;
}

} // namespace quillbrae
