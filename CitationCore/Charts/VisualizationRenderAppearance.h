#pragma once

namespace quillbrae {

// The accessibility switches that change how a scene is built.
struct VisualizationRenderAppearance {
    bool highContrast = false;
    // Meaning must never rest on colour alone: alternate data marks are dashed.
    bool differentiateWithoutColor = false;

    friend bool operator==(const VisualizationRenderAppearance&, const VisualizationRenderAppearance&) = default;
};

} // namespace quillbrae
