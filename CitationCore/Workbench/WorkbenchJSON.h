#pragma once

// Coding shared by the workbench records: camel-case keys equal to the field names, enumerations
// as the texts of their cases (Platform/RawValues.h), absent optional fields left out, UUIDs upper-case and moments as
// seconds since 2001-01-01. Reading checks types and required keys only; it never validates.

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/RawValues.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Lets nlohmann write a record, or a list of records, through the record's toJSON().
template <typename Record>
requires requires(const Record& record)
{
    {
        record.toJSON()
        } -> std::same_as<nlohmann::ordered_json>;
}
void to_json(nlohmann::ordered_json& json, const Record& record)
{
    json = record.toJSON();
}

} // namespace quillbrae
