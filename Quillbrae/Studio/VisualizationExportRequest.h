#pragma once

#include "Charts/VisualizationExportFormat.h"
#include "Charts/VisualizationRenderAppearance.h"
#include "Charts/VisualizationRendererPayload.h"

#include <string>

namespace quillbrae {

// What an exported image shows where no mark is drawn. A PDF is always white.
enum class VisualizationExportBackground { white, transparent };

// The size of an export. The export panel makes only widths and heights of 1 to 4096 points and
// scales of 1 to 4 (1 for every format but PNG), within 4,000,000 pixels.
struct VisualizationExportOptions {
    int width = 960; // points
    int height = 560; // points
    int scale = 1; // pixels per point, read for PNG only
    VisualizationExportBackground background = VisualizationExportBackground::white;

    friend bool operator==(const VisualizationExportOptions&, const VisualizationExportOptions&) = default;
};

// One chart to export: the payload and appearance the scene is built from, the file's format and
// size, and the provenance line of the HTML page.
struct VisualizationExportRequest {
    VisualizationRendererPayload payload;
    VisualizationExportFormat format = VisualizationExportFormat::svg;
    VisualizationExportOptions options;
    std::string provenance;
    VisualizationRenderAppearance appearance;
};

} // namespace quillbrae
