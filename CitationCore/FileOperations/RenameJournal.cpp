/*
 * Lists a journal's source roots, builds the undo plan for one root, and converts journals to and
 * from JSON. decode parses the text and reads it through JSONReader, where every key is required.
 * encode writes the keys in a fixed order with nlohmann::ordered_json, compacts the text with
 * encodeJSON, then escapes each "/". JSON readers take "\/" as "/", so decode reads its own output
 * and older plain-slash text alike.
 */
#include "FileOperations/RenameJournal.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

#include <algorithm>

namespace quillbrae {

std::vector<int> RenameJournal::sourceRootIndexes() const
{
    std::vector<int> indexes;
    for (const Entry& entry : entries)
        indexes.push_back(entry.sourceRootIndex);
    // Sorting brings equal indexes together so unique can drop them. For example, 2, 0, 2, 1 sorts
    // to 0, 1, 2, 2 and becomes 0, 1, 2.
    std::ranges::sort(indexes);
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

std::vector<PlannedRename> RenameJournal::reversePlan(int sourceRootIndex) const
{
    std::vector<PlannedRename> plan;
    // Entries of other roots are skipped, so a root with no entries gives an empty plan.
    for (const Entry& entry : entries) {
        if (entry.sourceRootIndex == sourceRootIndex)
            plan.push_back({.itemID = entry.itemID,
                            .oldRelativePath = entry.newRelativePath,
                            .newRelativePath = entry.oldRelativePath});
    }
    return plan;
}

RenameJournal::Entry RenameJournal::Entry::fromJSON(const JSONReader& reader)
{
    // A missing key or a wrong type throws JSONReadError. An itemID that is not a valid identifier
    // fails as an invalid value.
    return {
        .itemID = reader.required<UUID>("itemID"),
        .sourceRootIndex = reader.required<int>("sourceRootIndex"),
        .oldRelativePath = reader.required<std::string>("oldRelativePath"),
        .newRelativePath = reader.required<std::string>("newRelativePath"),
    };
}

RenameJournal RenameJournal::fromJSON(const JSONReader& reader)
{
    return {
        .entries = reader.required<std::vector<Entry>>("entries"),
        .date = reader.required<std::chrono::system_clock::time_point>("date"),
    };
}

RenameJournal RenameJournal::decode(std::string_view json)
{
    const nlohmann::json document = parseJSON(json);
    return fromJSON(JSONReader(document));
}

std::string RenameJournal::encode() const
{
    // ordered_json keeps insertion order, so keys come out in the order to_json sets them.
    const std::string compact = encodeJSON(nlohmann::ordered_json(*this));
    // Outside strings, compact JSON has no "/", so every one of them is inside a string.
    std::string escaped;
    escaped.reserve(compact.size());
    for (const char character : compact) {
        // For example, "x/old.pdf" is written as "x\/old.pdf".
        if (character == '/')
            escaped += '\\';
        escaped += character;
    }
    return escaped;
}

void to_json(nlohmann::ordered_json& json, const RenameJournal::Entry& entry)
{
    json = nlohmann::ordered_json::object();
    json["itemID"] = entry.itemID;
    json["sourceRootIndex"] = entry.sourceRootIndex;
    json["oldRelativePath"] = entry.oldRelativePath;
    json["newRelativePath"] = entry.newRelativePath;
}

void to_json(nlohmann::ordered_json& json, const RenameJournal& journal)
{
    json = nlohmann::ordered_json::object();
    json["entries"] = journal.entries;
    // The date uses its own conversion; the tests expect seconds since the reference epoch, as a
    // number.
    json["date"] = journal.date;
}

} // namespace quillbrae
