/*
 * Gives each chart template its fixed channel rules: the channels that must be mapped, those that
 * may be, and those that need a numeric column. The rules are spans over namespace-scope constexpr
 * arrays, which live for the whole program, so callers may keep the returned spans. In every
 * template, the required channels are among the allowed ones.
 */
#include "Visualization/VisualizationChannelRules.h"

#include <array>

namespace quillbrae {
namespace {

using C = VisualizationChannel;

constexpr std::array kXY{C::x, C::y};
constexpr std::array kY{C::y};
constexpr std::array kXYColorLabel{C::x, C::y, C::color, C::label};

constexpr std::array kScatterAllowed{C::x, C::y, C::color, C::size, C::label};
constexpr std::array kScatterNumeric{C::x, C::y, C::size};

constexpr std::array kHeatmapRequired{C::x, C::y, C::color};
constexpr std::array kHeatmapNumeric{C::color};

constexpr std::array kTreemapRequired{C::label, C::size};
constexpr std::array kTreemapAllowed{C::label, C::size, C::color};
constexpr std::array kSize{C::size};

constexpr std::array kNetworkRequired{C::source, C::target};
constexpr std::array kNetworkAllowed{C::source, C::target, C::label, C::color, C::size};

} // namespace

VisualizationChannelRules channelRules(VisualizationTemplate chartTemplate)
{
    switch (chartTemplate) {
    case VisualizationTemplate::bar:
    case VisualizationTemplate::line:
        // Bar and line share one set of rules: x and y are required, colour and label are allowed
        // as well, and y must be numeric.
        return {kXY, kXYColorLabel, kY};
    case VisualizationTemplate::scatter:
        return {kXY, kScatterAllowed, kScatterNumeric};
    case VisualizationTemplate::heatmap:
        // Heatmap allows label but not size, and only its colour channel must be numeric.
        return {kHeatmapRequired, kXYColorLabel, kHeatmapNumeric};
    case VisualizationTemplate::treemap:
        return {kTreemapRequired, kTreemapAllowed, kSize};
    case VisualizationTemplate::network:
        return {kNetworkRequired, kNetworkAllowed, kSize};
    }
    // Reached only for a value outside the enum; it returns three empty spans.
    return {};
}

} // namespace quillbrae
