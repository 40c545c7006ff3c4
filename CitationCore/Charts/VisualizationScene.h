#pragma once

#include "Charts/VisualizationSceneMark.h"

#include <string>
#include <vector>

namespace quillbrae {

// One laid-out chart: the marks on a fixed canvas, in painting order (a later mark paints over an
// earlier one). The SVG writer and the image encoders only paint what it holds.
struct VisualizationScene {
    double width = 0;
    double height = 0;
    std::string title;
    std::string accessibilitySummary;
    std::string provenance; // the same text as the footer mark
    std::vector<VisualizationSceneMark> marks;

    friend bool operator==(const VisualizationScene&, const VisualizationScene&) = default;
};

} // namespace quillbrae
