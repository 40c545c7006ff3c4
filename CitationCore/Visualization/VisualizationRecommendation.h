#pragma once

#include "Visualization/VisualizationAggregation.h"
#include "Visualization/VisualizationChannel.h"
#include "Visualization/VisualizationMapping.h"
#include "Visualization/VisualizationTemplate.h"

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// Whether one chart template can be drawn from a dataset, why, and how to start it.
struct VisualizationRecommendation {
    VisualizationTemplate template_;
    std::string name;
    std::string reason;
    std::vector<VisualizationChannel> requiredMappings;
    std::vector<VisualizationMapping> suggestedMappings; // empty when unavailable
    std::optional<VisualizationAggregation> suggestedAggregation;
    std::optional<std::string> suggestedTitle;
    std::optional<std::string> suggestedAccessibilitySummary;
    bool isCompatible;
    std::optional<std::string> incompatibilityReason; // absent when compatible
    std::optional<std::string> privacyWarning;
    std::optional<std::string> performanceWarning;

    friend bool operator==(const VisualizationRecommendation&, const VisualizationRecommendation&) = default;
};

} // namespace quillbrae
