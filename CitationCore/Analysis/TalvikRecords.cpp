/*
 * Reads the typed records of a Talvik contract from a JSONReader and writes them back as
 * nlohmann::json under the same keys. Nested records, lists and optional members are read by
 * passing their type to the reader's required and optional calls, so each record's fromJSON builds
 * only its own level. On writing, optional fields are added only when present, and schemas, arrays
 * and side maps start as empty JSON containers. That way an empty one is written as {} or [] and
 * never as null.
 */
#include "Analysis/TalvikRecords.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/RawValues.h"

namespace quillbrae {
namespace {

// Builds the column map from the "schema" object. Each kind's text becomes a TalvikColumnKind
// through rawValueCase, and that call is given a key path for its errors: the reader's path for
// "schema", a dot, then the column name.
TalvikSchema readSchema(const JSONReader& reader)
{
    TalvikSchema schema;
    // The source is itself a map, so names are unique and come out in sorted order.
    for (auto& [name, text] : reader.required<std::map<std::string, std::string>>("schema"))
        schema.emplace(name, rawValueCase<TalvikColumnKind>(text, reader.keyPath("schema") + "." + name));
    return schema;
}

nlohmann::json schemaJSON(const TalvikSchema& schema)
{
    // Starts as an empty object so that a schema with no columns writes {} instead of null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, kind] : schema)
        object[name] = rawValue(kind);
    return object;
}

nlohmann::json objectJSON(const JSONValue::Object& members)
{
    // Wraps the members in a JSONValue object and writes them through that type's toJSON, so
    // stats, details and delta are written the same way they were read.
    return JSONValue::object(members).toJSON();
}

template <typename Record>
nlohmann::json arrayJSON(const std::vector<Record>& records)
{
    // An explicit empty array, so a record with no alerts still writes [] and not null.
    nlohmann::json array = nlohmann::json::array();
    for (const Record& record : records)
        array.push_back(record.toJSON());
    return array;
}

} // namespace

TalvikEngine TalvikEngine::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("name"), reader.required<std::string>("version")};
}

nlohmann::json TalvikEngine::toJSON() const
{
    return {{"name", name}, {"version", version}};
}

TalvikAlert TalvikAlert::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("level"), reader.required<std::string>("code"),
            reader.required<std::string>("message")};
}

nlohmann::json TalvikAlert::toJSON() const
{
    return {{"level", level}, {"code", code}, {"message", message}};
}

TalvikDescriptor TalvikDescriptor::fromJSON(const JSONReader& reader)
{
    // The row count may be absent, while source and schema are required.
    return {reader.required<std::string>("source"), reader.optional<std::int64_t>("rowCount"), readSchema(reader)};
}

nlohmann::json TalvikDescriptor::toJSON() const
{
    nlohmann::json object = {{"source", source}, {"schema", schemaJSON(schema)}};
    // Adds "rowCount" only when it has a value, so an absent count stays absent after a round
    // trip.
    setIfPresent(object, "rowCount", rowCount);
    return object;
}

TalvikSide TalvikSide::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("label"), reader.required<std::string>("source"),
            reader.optional<std::int64_t>("rowCount"), readSchema(reader)};
}

nlohmann::json TalvikSide::toJSON() const
{
    nlohmann::json object = {{"label", label}, {"source", source}, {"schema", schemaJSON(schema)}};
    setIfPresent(object, "rowCount", rowCount);
    return object;
}

TalvikSides TalvikSides::fromJSON(const JSONReader& reader)
{
    // Both sides are required; each is read as a whole TalvikSide, label and schema included.
    return {reader.required<TalvikSide>("a"), reader.required<TalvikSide>("b")};
}

nlohmann::json TalvikSides::toJSON() const
{
    return {{"a", a.toJSON()}, {"b", b.toJSON()}};
}

// Lengths of labels, rows and pairCounts are taken as given here; matching them is left to the
// decoder.
TalvikCorrelations TalvikCorrelations::fromJSON(const JSONReader& reader)
{
    TalvikCorrelations correlations;
    correlations.labels = reader.required<std::vector<std::string>>("labels");
    // Read as untyped values so that a null entry can be told apart from a number and from any
    // other type.
    const auto rows = reader.required<std::vector<std::vector<JSONValue>>>("values");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = correlations.values.emplace_back();
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            const JSONValue& entry = rows[i][j];
            // Each entry must be null or a number. For example, a string at row 1, column 2 fails
            // with typeMismatch at the reader's "values" path followed by "[1][2]".
            if (!entry.isNull() && !entry.numberValue())
                throw JSONReadError(JSONReadError::Kind::typeMismatch,
                                    reader.keyPath("values") + "[" + std::to_string(i) + "][" + std::to_string(j)
                                        + "]");
            // A null entry gives an empty numberValue(), so the row keeps its position with an
            // absent coefficient.
            row.push_back(entry.numberValue());
        }
    }
    correlations.pairCounts = reader.required<std::vector<std::vector<std::int64_t>>>("pairCounts");
    return correlations;
}

nlohmann::json TalvikCorrelations::toJSON() const
{
    nlohmann::json valueRows = nlohmann::json::array();
    for (const auto& row : values) {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& value : row)
            entries.push_back(value ? JSONValue::number(*value).toJSON() : nlohmann::json());
        valueRows.push_back(std::move(entries));
    }
    return {{"labels", labels}, {"values", std::move(valueRows)}, {"pairCounts", pairCounts}};
}

TalvikColumnProfile TalvikColumnProfile::fromJSON(const JSONReader& reader)
{
    TalvikColumnProfile profile;
    profile.name = reader.required<std::string>("name");
    // The kind text must be one of the known raw values, or reading fails.
    profile.kind = requiredRawValue<TalvikColumnKind>(reader, "kind");
    profile.count = reader.required<std::int64_t>("count");
    profile.nullCount = reader.required<std::int64_t>("nullCount");
    // Only uniqueCount may be missing; every other key of a column profile is required.
    profile.uniqueCount = reader.optional<std::int64_t>("uniqueCount");
    profile.nullRate = reader.required<double>("nullRate");
    // Stats and details stay untyped objects; their keys are not checked here.
    profile.stats = reader.required<JSONValue::Object>("stats");
    profile.details = reader.required<JSONValue::Object>("details");
    profile.alerts = reader.required<std::vector<TalvikAlert>>("alerts");
    return profile;
}

nlohmann::json TalvikColumnProfile::toJSON() const
{
    nlohmann::json object = {
        {"name", name},
        {"kind", rawValue(kind)},
        {"count", count},
        {"nullCount", nullCount},
        {"nullRate", JSONValue::number(nullRate).toJSON()},
        {"stats", objectJSON(stats)},
        {"details", objectJSON(details)},
        {"alerts", arrayJSON(alerts)},
    };
    setIfPresent(object, "uniqueCount", uniqueCount);
    return object;
}

TalvikSideKinds TalvikSideKinds::fromJSON(const JSONReader& reader)
{
    // Either side's kind may be absent; when present, it must still be a known raw value.
    return {optionalRawValue<TalvikColumnKind>(reader, "a"), optionalRawValue<TalvikColumnKind>(reader, "b")};
}

nlohmann::json TalvikSideKinds::toJSON() const
{
    // Starts as an empty object and adds a key only for a side that has a kind, so with both
    // absent the result is {}.
    nlohmann::json object = nlohmann::json::object();
    if (a)
        object["a"] = rawValue(*a);
    if (b)
        object["b"] = rawValue(*b);
    return object;
}

TalvikProfiles TalvikProfiles::fromJSON(const JSONReader& reader)
{
    // Each side's profile is optional and, when present, is read as a full TalvikColumnProfile.
    return {reader.optional<TalvikColumnProfile>("a"), reader.optional<TalvikColumnProfile>("b")};
}

nlohmann::json TalvikProfiles::toJSON() const
{
    nlohmann::json object = nlohmann::json::object();
    if (a)
        object["a"] = a->toJSON();
    if (b)
        object["b"] = b->toJSON();
    return object;
}

TalvikComparisonColumn TalvikComparisonColumn::fromJSON(const JSONReader& reader)
{
    TalvikComparisonColumn column;
    column.name = reader.required<std::string>("name");
    // Side kinds and profiles are required as objects, even when neither of their sides is filled.
    column.sideKinds = reader.required<TalvikSideKinds>("sideKinds");
    column.compatible = reader.required<bool>("compatible");
    column.profiles = reader.required<TalvikProfiles>("profiles");
    column.delta = reader.required<JSONValue::Object>("delta");
    column.notes = reader.required<std::vector<std::string>>("notes");
    return column;
}

nlohmann::json TalvikComparisonColumn::toJSON() const
{
    return {
        {"name", name},
        {"sideKinds", sideKinds.toJSON()},
        {"compatible", compatible},
        {"profiles", profiles.toJSON()},
        {"delta", objectJSON(delta)},
        {"notes", notes},
    };
}

} // namespace quillbrae
