/*
 * Converts a filter scalar into the matching table cell and to and from its tagged JSON form, an
 * object whose single key is the case name from RawValues and whose value holds the payload under
 * _0. Each function dispatches on kind, whose order matches the variant's alternatives.
 */
#include "Visualization/VisualizationScalar.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/TaggedUnionJSON.h"

#include <cmath>

namespace quillbrae {

TabularValue VisualizationScalar::tabularValue() const
{
    switch (kind()) {
    case Kind::string:
        return TabularValue::string(std::get<std::string>(storage_));
    case Kind::integer:
        return TabularValue::integer(std::get<std::int64_t>(storage_));
    case Kind::double_:
        return TabularValue::double_(std::get<double>(storage_));
    case Kind::boolean:
        return TabularValue::boolean(std::get<bool>(storage_));
    case Kind::null:
        break;
    }
    // The null case falls out of the switch to reach this return, as in fromJSON, where null reads
    // no payload.
    return TabularValue::null();
}

VisualizationScalar VisualizationScalar::fromJSON(const JSONReader& reader)
{
    const auto [kind, payload] = requiredSingleCase<Kind>(reader);
    switch (kind) {
    case Kind::string:
        return string(payload.required<std::string>("_0"));
    case Kind::integer:
        return integer(payload.required<std::int64_t>("_0"));
    case Kind::double_:
        return double_(payload.required<double>("_0"));
    case Kind::boolean:
        return boolean(payload.required<bool>("_0"));
    case Kind::null:
        break;
    }
    return null();
}

nlohmann::ordered_json VisualizationScalar::toJSON() const
{
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    std::visit(
        [&payload](const auto& value) {
            using Payload = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Payload, double>) {
                // The encoder would write null for these; JSON has no form for them.
                if (!std::isfinite(value))
                    throw JSONWriteError(JSONWriteError::Kind::nonFiniteNumber);
                payload["_0"] = value;
            } else if constexpr (!std::is_same_v<Payload, std::monostate>) {
                payload["_0"] = value;
            }
        },
        storage_);
    // The case key comes from RawValues, so double_ is written as double.
    return taggedCase(rawValue(kind()), std::move(payload));
}

} // namespace quillbrae
