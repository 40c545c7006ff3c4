/*
 * Converts between nlohmann::json trees and JSONValue, a variant holding null, a boolean, a
 * number, a string, an array or an object. fromJSONValue walks the input recursively through read,
 * which counts enclosing containers against maximumNesting and refuses non-finite numbers through
 * number. toJSON walks back the same way. The typed accessors give nullopt or a null pointer when
 * another alternative is stored, so a caller tests the kind by the result.
 */
#include "Analysis/JSONValue.h"

#include "Analysis/TalvikContractError.h"
#include "Platform/JSONWriter.h"

#include <cmath>

namespace quillbrae {

JSONValue JSONValue::number(double value)
{
    // Every stored number passes here, so toJSON never meets a value that is not finite.
    if (!std::isfinite(value))
        throw TalvikContractError(TalvikContractError::Kind::nonFiniteNumber);
    return JSONValue(std::in_place_index<1>, value);
}

std::optional<bool> JSONValue::booleanValue() const
{
    if (const bool* value = std::get_if<bool>(&storage_))
        return *value;
    return std::nullopt;
}

std::optional<double> JSONValue::numberValue() const
{
    if (const double* value = std::get_if<double>(&storage_))
        return *value;
    return std::nullopt;
}

const std::string* JSONValue::stringValue() const
{
    return std::get_if<std::string>(&storage_);
}

const JSONValue::Array* JSONValue::arrayValue() const
{
    return std::get_if<Array>(&storage_);
}

const JSONValue::Object* JSONValue::objectValue() const
{
    return std::get_if<Object>(&storage_);
}

JSONValue JSONValue::fromJSONValue(const nlohmann::json& value)
{
    return read(value, 0);
}

JSONValue JSONValue::read(const nlohmann::json& value, std::size_t enclosingContainers)
{
    // Only arrays and objects are counted. With maximumNesting 2, [[1]] reads: outer array at 0,
    // inner at 1, and the scalar 1 at 2 is allowed; [[[1]]] throws at the third array, met with a
    // count of 2.
    if (value.is_structured() && enclosingContainers == maximumNesting)
        throw TalvikContractError(TalvikContractError::Kind::malformed);
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return JSONValue();
    case nlohmann::json::value_t::boolean:
        return boolean(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        // Integers of either sign become doubles, so those beyond 2^53 in magnitude are rounded; a
        // non-finite float throws inside number.
        return number(value.get<double>());
    case nlohmann::json::value_t::string:
        return string(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        Array elements;
        elements.reserve(value.size());
        for (const nlohmann::json& element : value)
            elements.push_back(read(element, enclosingContainers + 1));
        return array(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
        Object members;
        for (const auto& [key, member] : value.items())
            members.emplace(key, read(member, enclosingContainers + 1));
        return object(std::move(members));
    }
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        break;
    }
    // Parsed JSON text never holds these; a value built in code that does is not JSON.
    throw TalvikContractError(TalvikContractError::Kind::malformed);
}

nlohmann::json JSONValue::toJSON() const
{
    switch (kind()) {
    case Kind::boolean:
        return std::get<bool>(storage_);
    case Kind::number:
        // Numbers are written through jsonNumber rather than as a raw double.
        return jsonNumber(std::get<double>(storage_));
    case Kind::string:
        return std::get<std::string>(storage_);
    case Kind::array: {
        nlohmann::json elements = nlohmann::json::array();
        for (const JSONValue& element : std::get<Array>(storage_))
            elements.push_back(element.toJSON());
        return elements;
    }
    case Kind::object: {
        nlohmann::json members = nlohmann::json::object();
        for (const auto& [key, member] : std::get<Object>(storage_))
            members[key] = member.toJSON();
        return members;
    }
    case Kind::null:
        break;
    }
    // Kind::null leaves the switch and becomes JSON null here.
    return nullptr;
}

} // namespace quillbrae
