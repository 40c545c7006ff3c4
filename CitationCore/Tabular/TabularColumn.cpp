#include "Tabular/TabularColumn.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

namespace quillbrae {

TabularColumn TabularColumn::fromJSON(const JSONReader& reader)
{
    std::string name = reader.required<std::string>("name");
    const auto type = tabularTypeFromRawValue(reader.required<std::string>("type"));
    if (!type)
        throw JSONReadError(JSONReadError::Kind::invalidValue, reader.keyPath("type"));
    return TabularColumn{std::move(name), *type};
}

nlohmann::ordered_json TabularColumn::toJSON() const
{
    return {{"name", name}, {"type", rawValue(type)}};
}

bool operator==(const TabularColumn& lhs, const TabularColumn& rhs)
{
    return lhs.type == rhs.type && canonicallyEquivalent(lhs.name, rhs.name);
}

} // namespace quillbrae
