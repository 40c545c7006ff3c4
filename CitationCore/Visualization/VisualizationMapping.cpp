/*
 * Reads and writes one mapping as a two-key object, with the channel stored under its raw name.
 */
#include "Visualization/VisualizationMapping.h"

#include "Platform/JSONReader.h"

namespace quillbrae {

VisualizationMapping VisualizationMapping::fromJSON(const JSONReader& reader)
{
    return {requiredRawValue<VisualizationChannel>(reader, "channel"), reader.required<std::string>("field")};
}

nlohmann::ordered_json VisualizationMapping::toJSON() const
{
    return {{"channel", rawValue(channel)}, {"field", field}};
}

} // namespace quillbrae
