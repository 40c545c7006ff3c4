#pragma once

#include "Charts/SharedSceneStyle.h"
#include "Charts/VisualizationScenePoint.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillbrae {

// One shape of a scene. The label of a rectangle or circle describes the data item it shows to
// assistive technology; it is carried along, never painted.
struct VisualizationSceneMark {
    // Top-left corner at (x, y).
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        SharedSceneStyle style;
        std::optional<std::string> label;

        friend bool operator==(const Rect&, const Rect&) = default;
    };

    // Centred on (x, y).
    struct Circle {
        double x = 0;
        double y = 0;
        double radius = 0;
        SharedSceneStyle style;
        std::optional<std::string> label;

        friend bool operator==(const Circle&, const Circle&) = default;
    };

    struct Line {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        SharedSceneStyle style;

        friend bool operator==(const Line&, const Line&) = default;
    };

    // An open path through the points in order.
    struct Polyline {
        // Beyond this many points a line's vertices lie closer than half a pixel apart on any canvas
        // an export allows, where its joins cannot be seen; its segments are then stroked one by one,
        // as the cost of stroking one path grows faster than its length.
        static constexpr std::size_t kPointsStrokedAsOnePath = 2048;

        std::vector<VisualizationScenePoint> points;
        SharedSceneStyle style;

        friend bool operator==(const Polyline&, const Polyline&) = default;
    };

    // One line of text whose baseline starts at (x, y).
    struct Text {
        double x = 0;
        double y = 0;
        std::string value;
        SharedSceneStyle style;

        friend bool operator==(const Text&, const Text&) = default;
    };

    std::variant<Rect, Circle, Line, Polyline, Text> shape;

    // The same case with every value equal, the label included.
    friend bool operator==(const VisualizationSceneMark&, const VisualizationSceneMark&) = default;
};

} // namespace quillbrae
