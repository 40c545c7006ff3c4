#pragma once

namespace quillbrae {

// One vertex of a polyline, in canvas points (origin top-left, y downward).
struct VisualizationScenePoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const VisualizationScenePoint&, const VisualizationScenePoint&) = default;
};

} // namespace quillbrae
