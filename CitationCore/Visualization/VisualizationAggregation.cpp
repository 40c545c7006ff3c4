/*
 * Converts an aggregation to and from JSON, writing the operation as its raw value text. groupBy
 * is always written, even when empty, so an empty list round-trips as an empty array rather than
 * as a missing key.
 */
#include "Visualization/VisualizationAggregation.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

VisualizationAggregation VisualizationAggregation::fromJSON(const JSONReader& reader)
{
    return {requiredRawValue<VisualizationAggregationOperation>(reader, "operation"),
            reader.optional<std::string>("field"), reader.required<std::vector<std::string>>("groupBy")};
}

nlohmann::ordered_json VisualizationAggregation::toJSON() const
{
    nlohmann::ordered_json object{{"operation", rawValue(operation)}};
    setIfPresent(object, "field", field);
    object["groupBy"] = groupBy;
    return object;
}

} // namespace quillbrae
