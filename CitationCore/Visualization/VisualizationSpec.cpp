/*
 * Reads and writes a chart specification as JSON and produces its canonical byte form. fromJSON
 * pulls each member through JSONReader, as required or optional by key. toJSON builds an ordered
 * object and adds optional members only when they are set. canonicalData hands that object to
 * encodeCanonicalJSON, so the stored bytes depend only on what toJSON emits.
 */
#include "Visualization/VisualizationSpec.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

VisualizationSpec VisualizationSpec::fromJSON(const JSONReader& reader)
{
    // Designated initialisers must name members in their declaration order, so a new member goes
    // into this list at its place in the header.
    return {
        .version = reader.required<std::int64_t>("version"),
        .template_ = requiredRawValue<VisualizationTemplate>(reader, "template"),
        .templateVersion = reader.required<std::int64_t>("templateVersion"),
        .datasetVersionID = reader.required<UUID>("datasetVersionID"),
        .datasetContentHash = reader.required<std::string>("datasetContentHash"),
        .mappings = reader.required<std::vector<VisualizationMapping>>("mappings"),
        .filters = reader.optional<VisualizationFilter>("filters"),
        .aggregation = reader.optional<VisualizationAggregation>("aggregation"),
        .sort = reader.required<std::vector<VisualizationSort>>("sort"),
        .limit = reader.optional<std::int64_t>("limit"),
        .palette = reader.required<VisualizationPalette>("palette"),
        .title = reader.required<std::string>("title"),
        .subtitle = reader.optional<std::string>("subtitle"),
        .notes = reader.optional<std::string>("notes"),
        .accessibility = reader.required<VisualizationAccessibility>("accessibility"),
    };
}

nlohmann::ordered_json VisualizationSpec::toJSON() const
{
    nlohmann::ordered_json object{
        {"version", version},
        {"template", rawValue(template_)},
        {"templateVersion", templateVersion},
        {"datasetVersionID", datasetVersionID},
        {"datasetContentHash", datasetContentHash},
        {"mappings", jsonArrayOf(mappings)},
    };
    // Unset members get no key at all. Insertion order here does not reach the stored bytes,
    // because the canonical encoder sorts the keys.
    if (filters)
        object["filters"] = filters->toJSON();
    if (aggregation)
        object["aggregation"] = aggregation->toJSON();
    // sort is always written, as [] when empty, just as mappings is above.
    object["sort"] = jsonArrayOf(sort);
    setIfPresent(object, "limit", limit);
    object["palette"] = palette.toJSON();
    object["title"] = title;
    setIfPresent(object, "subtitle", subtitle);
    setIfPresent(object, "notes", notes);
    object["accessibility"] = accessibility.toJSON();
    return object;
}

std::string VisualizationSpec::canonicalData() const
{
    return encodeCanonicalJSON(toJSON());
}

} // namespace quillbrae
