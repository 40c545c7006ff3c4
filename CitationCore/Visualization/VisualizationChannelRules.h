#pragma once

#include "Visualization/VisualizationChannel.h"
#include "Visualization/VisualizationTemplate.h"

#include <algorithm>
#include <span>

namespace quillbrae {

// The channels of one template: those that must be mapped, those that may be mapped, and those
// that must be mapped to a numeric column.
struct VisualizationChannelRules {
    std::span<const VisualizationChannel> required;
    std::span<const VisualizationChannel> allowed;
    std::span<const VisualizationChannel> numeric;

    static bool holds(std::span<const VisualizationChannel> channels, VisualizationChannel channel)
    {
        return std::find(channels.begin(), channels.end(), channel) != channels.end();
    }
};

// The fixed rules of each template.
VisualizationChannelRules channelRules(VisualizationTemplate chartTemplate);

} // namespace quillbrae
