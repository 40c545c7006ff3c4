/*
 * Converts one sort key to and from a JSON object holding a required "field" string and a
 * "direction" given by its raw-value name.
 */
#include "Visualization/VisualizationSort.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

VisualizationSort VisualizationSort::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("field"), requiredRawValue<VisualizationSortDirection>(reader, "direction")};
}

nlohmann::ordered_json VisualizationSort::toJSON() const
{
    return {{"field", field}, {"direction", rawValue(direction)}};
}

} // namespace quillbrae
