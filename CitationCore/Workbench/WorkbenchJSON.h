#pragma once

// Coding shared by the workbench records: camel-case keys equal to the field names, enumerations
// as the texts of their cases, absent optional fields left out, UUIDs upper-case and moments as
// seconds since 2001-01-01. Reading checks types and required keys only; it never validates.

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Workbench/WorkbenchEnumeration.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Lets nlohmann write a record, or a list of records, through the record's toJSON().
template <typename Record>
    requires requires(const Record& record) {
        { record.toJSON() } -> std::same_as<nlohmann::ordered_json>;
    }
void to_json(nlohmann::ordered_json& json, const Record& record)
{
    json = record.toJSON();
}

template <typename Enum>
std::string enumerationText(Enum value)
{
    return std::string(rawValue(value));
}

template <typename Enum>
nlohmann::ordered_json enumerationTexts(const std::vector<Enum>& values)
{
    auto array = nlohmann::ordered_json::array();
    for (auto value : values) array.push_back(enumerationText(value));
    return array;
}

namespace detail {

template <typename Enum>
Enum enumerationFromText(const std::string& text, const std::string& path)
{
    auto value = fromRawValue<Enum>(text);
    if (!value) throw JSONReadError(JSONReadError::Kind::invalidValue, path);
    return *value;
}

} // namespace detail

// A text that names no case fails the read with invalidValue at the key's path.
template <typename Enum>
Enum requiredEnumeration(const JSONReader& reader, std::string_view key)
{
    return detail::enumerationFromText<Enum>(reader.required<std::string>(key), reader.keyPath(key));
}

template <typename Enum>
std::optional<Enum> optionalEnumeration(const JSONReader& reader, std::string_view key)
{
    auto text = reader.optional<std::string>(key);
    if (!text) return std::nullopt;
    return detail::enumerationFromText<Enum>(*text, reader.keyPath(key));
}

template <typename Enum>
std::vector<Enum> requiredEnumerations(const JSONReader& reader, std::string_view key)
{
    auto texts = reader.required<std::vector<std::string>>(key);
    std::vector<Enum> values;
    values.reserve(texts.size());
    for (std::size_t index = 0; index < texts.size(); ++index)
        values.push_back(
            detail::enumerationFromText<Enum>(texts[index], reader.keyPath(key) + "[" + std::to_string(index) + "]"));
    return values;
}

} // namespace quillbrae
