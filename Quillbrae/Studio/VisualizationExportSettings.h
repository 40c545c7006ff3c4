#pragma once

#include "Studio/VisualizationExportRequest.h"

#include <QString>

#include <optional>

namespace quillbrae {

// "SVG", "PNG", "PDF" or "Static HTML": a format as the export panel offers it.
QString exportKindLabel(VisualizationExportFormat format);

// What the studio's export panel holds while the sheet is open: the chosen format, the size in
// points, the PNG raster scale and the background. Values out of range are held as typed, so the
// panel can say why it will not export them.
struct VisualizationExportSettings {
    static constexpr int kMaximumSide = 4096;
    static constexpr int kMaximumScale = 4;
    static constexpr long long kMaximumPixels = 4'000'000;

    VisualizationExportFormat format = VisualizationExportFormat::svg;
    int width = 960;
    int height = 560;
    int scale = 1; // counts for PNG only
    VisualizationExportBackground background = VisualizationExportBackground::white;

    // Chooses the format; choosing PDF turns the background white, as a PDF page has no
    // transparency.
    void setFormat(VisualizationExportFormat chosen);

    // The options of an export, or none when the width or height is outside 1 to 4096, the scale
    // (PNG's, else 1) outside 1 to 4, or the output above 4,000,000 pixels. The limits hold for
    // every format, also those that do not use the size.
    std::optional<VisualizationExportOptions> options() const;

    friend bool operator==(const VisualizationExportSettings&, const VisualizationExportSettings&) = default;
};

} // namespace quillbrae
