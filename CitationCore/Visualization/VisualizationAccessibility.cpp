/*
 * Converts the accessibility settings to and from JSON. summary and distinguishWithoutColor are
 * required on reading, so a stored object lacking either fails rather than falling back to the
 * struct's defaults.
 */
#include "Visualization/VisualizationAccessibility.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

VisualizationAccessibility VisualizationAccessibility::fromJSON(const JSONReader& reader)
{
    return {reader.required<std::string>("summary"), reader.optional<std::string>("details"),
            reader.required<bool>("distinguishWithoutColor")};
}

nlohmann::ordered_json VisualizationAccessibility::toJSON() const
{
    nlohmann::ordered_json object{{"summary", summary}};
    setIfPresent(object, "details", details);
    object["distinguishWithoutColor"] = distinguishWithoutColor;
    return object;
}

} // namespace quillbrae
