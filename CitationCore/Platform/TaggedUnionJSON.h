#pragma once

// Enumerations with payloads, stored the way their first stored files wrote them: an object with
// exactly one member, whose key is the case name and whose value is the payload object (unlabelled
// values under "_0", "_1", ..., labelled ones under their labels, an empty object for none).

#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"
#include "Platform/RawValues.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillbrae {

// The one case named among the object's keys, and a reader of its payload object. Keys that name
// no case are ignored; none or several case keys fail with typeMismatch at the object's path, and
// a payload that is not an object fails as JSONReader::requiredObject does.
template <RawValueEnum Case>
std::pair<Case, JSONReader> requiredSingleCase(const JSONReader& reader)
{
    std::optional<Case> found;
    std::size_t count = 0;
    for (const Case candidate : allCases<Case>()) {
        if (reader.contains(rawValue(candidate))) {
            found = candidate;
            ++count;
        }
    }
    if (count != 1)
        throw JSONReadError(JSONReadError::Kind::typeMismatch, reader.path());
    return {*found, reader.requiredObject(rawValue(*found))};
}

// {"<case name>": payload}.
inline nlohmann::ordered_json taggedCase(std::string_view caseName, nlohmann::ordered_json payload)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object[std::string(caseName)] = std::move(payload);
    return object;
}

} // namespace quillbrae
