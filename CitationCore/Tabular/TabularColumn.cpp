/*
 * Reads, writes and compares column descriptions made of a name and a TabularType. Names match by
 * canonical equivalence rather than byte for byte, both in operator== and in the linear search of
 * columnIndex.
 */
#include "Tabular/TabularColumn.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

namespace quillbrae {

TabularColumn TabularColumn::fromJSON(const JSONReader& reader)
{
    return TabularColumn{reader.required<std::string>("name"), requiredRawValue<TabularType>(reader, "type")};
}

nlohmann::ordered_json TabularColumn::toJSON() const
{
    return {{"name", name}, {"type", rawValue(type)}};
}

bool operator==(const TabularColumn& lhs, const TabularColumn& rhs)
{
    return lhs.type == rhs.type && canonicallyEquivalent(lhs.name, rhs.name);
}

std::optional<std::size_t> columnIndex(const std::vector<TabularColumn>& columns, std::string_view name)
{
    for (std::size_t index = 0; index < columns.size(); ++index) {
        // A linear scan, so when several names are equivalent to `name` the lowest index wins.
        if (canonicallyEquivalent(columns[index].name, name))
            return index;
    }
    return std::nullopt;
}

} // namespace quillbrae
