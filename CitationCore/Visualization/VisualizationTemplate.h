#pragma once

#include "Platform/RawValues.h"

#include <array>
#include <string_view>

namespace quillbrae {

// The chart kinds. Stored in saved charts as their raw values, so the raw values never change.
enum class VisualizationTemplate { bar, line, scatter, heatmap, treemap, network };

template <>
struct RawValues<VisualizationTemplate> {
    static constexpr std::array<std::string_view, 6> names{"bar", "line", "scatter", "heatmap", "treemap", "network"};
};

} // namespace quillbrae
