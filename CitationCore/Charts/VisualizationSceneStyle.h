#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// How one mark is painted. Colours are "#" and six lowercase hexadecimal digits.
struct VisualizationSceneStyle {
    std::optional<std::string> fill; // absent: not filled
    std::optional<std::string> stroke; // absent: no outline
    double strokeWidth = 0;
    std::vector<double> dash; // alternating dash and gap lengths; empty: a solid outline
    double opacity = 1;
    // What the mark stands for without its colour ("series-1", "x-axis", "edge"); absent on texts.
    std::optional<std::string> cue;

    // The style every text mark is painted with.
    static const VisualizationSceneStyle& text();

    // Doubles compare as IEEE values, so a NaN width makes two styles unequal.
    friend bool operator==(const VisualizationSceneStyle&, const VisualizationSceneStyle&) = default;
};

} // namespace quillbrae
