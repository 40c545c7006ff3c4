/*
 * Reads and writes a cell as a tagged JSON object and compares cells. fromJSON picks the payload
 * type from the tag before reading "value". toJSON takes the tag from kind(), which is the variant
 * index. Kind, Storage and the RawValues names must therefore list their alternatives in the same
 * order.
 */
#include "Tabular/TabularValue.h"

#include "Platform/JSONReader.h"
#include "Platform/Text.h"

#include <type_traits>

namespace quillbrae {

TabularValue TabularValue::fromJSON(const JSONReader& reader)
{
    switch (requiredRawValue<Kind>(reader, "type")) {
    case Kind::string:
        return string(reader.required<std::string>("value"));
    case Kind::integer:
        return integer(reader.required<std::int64_t>("value"));
    case Kind::double_:
        return double_(reader.required<double>("value"));
    case Kind::boolean:
        return boolean(reader.required<bool>("value"));
    case Kind::null:
        break;
    }
    // The null tag ends here, and so does any value that falls out of the switch; both give the
    // null cell.
    return null();
}

nlohmann::ordered_json TabularValue::toJSON() const
{
    nlohmann::ordered_json object{{"type", rawValue(kind())}};
    std::visit(
        [&object](const auto& payload) {
            // The monostate of a null has no JSON form, so a null gets no "value" key.
            if constexpr (!std::is_same_v<std::decay_t<decltype(payload)>, std::monostate>)
                object["value"] = payload;
        },
        storage_);
    return object;
}

bool operator==(const TabularValue& lhs, const TabularValue& rhs)
{
    // Only a pair of strings needs special handling. Every other pair falls to variant equality,
    // where differing alternatives are never equal.
    if (lhs.kind() == TabularValue::Kind::string && rhs.kind() == TabularValue::Kind::string)
        return canonicallyEquivalent(lhs.stringValue(), rhs.stringValue());
    return lhs.storage_ == rhs.storage_;
}

} // namespace quillbrae
