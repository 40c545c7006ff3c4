#include "Tabular/TabularValue.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

namespace quillbrae {

TabularValue TabularValue::fromJSON(const JSONReader& reader)
{
    const std::string tag = reader.required<std::string>("type");
    if (tag == "null")
        return null();
    if (tag == "string")
        return string(reader.required<std::string>("value"));
    if (tag == "integer")
        return integer(reader.required<std::int64_t>("value"));
    if (tag == "double")
        return double_(reader.required<double>("value"));
    if (tag == "boolean")
        return boolean(reader.required<bool>("value"));
    throw JSONReadError(JSONReadError::Kind::invalidValue, reader.keyPath("type"));
}

nlohmann::ordered_json TabularValue::toJSON() const
{
    switch (kind()) {
    case Kind::string:
        return {{"type", "string"}, {"value", stringValue()}};
    case Kind::integer:
        return {{"type", "integer"}, {"value", integerValue()}};
    case Kind::double_:
        return {{"type", "double"}, {"value", doubleValue()}};
    case Kind::boolean:
        return {{"type", "boolean"}, {"value", booleanValue()}};
    case Kind::null:
        break;
    }
    return {{"type", "null"}};
}

bool operator==(const TabularValue& lhs, const TabularValue& rhs)
{
    if (lhs.kind() == TabularValue::Kind::string && rhs.kind() == TabularValue::Kind::string)
        return canonicallyEquivalent(lhs.stringValue(), rhs.stringValue());
    return lhs.storage_ == rhs.storage_;
}

} // namespace quillbrae
