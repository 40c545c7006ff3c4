#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace quillbrae {

class JSONReader;

// The chart's text alternative, and whether it must be readable without colour.
struct VisualizationAccessibility {
    std::string summary;
    std::optional<std::string> details;
    bool distinguishWithoutColor = false;

    // {"summary": ..., "details": ..., "distinguishWithoutColor": ...}; "details" is left out when
    // absent.
    static VisualizationAccessibility fromJSON(const JSONReader& reader);
    nlohmann::ordered_json toJSON() const;

    friend bool operator==(const VisualizationAccessibility&, const VisualizationAccessibility&) = default;
};

} // namespace quillbrae
