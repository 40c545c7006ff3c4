#pragma once

#include "Studio/VisualizationExportRequest.h"

#include <QByteArray>
#include <QByteArrayView>

namespace quillbrae::VisualizationExportService {

// The studio's preview: an SVG document that passed the safety check, drawn over the whole of an
// image of (width × scale) by (height × scale) pixels and encoded as PNG. Throws
// VisualizationExportError::Kind::renderingFailed when the document cannot be read or the image
// cannot be made or encoded. Runs where its caller runs.
QByteArray rasterizedPNG(QByteArrayView svg, int width, int height, int scale,
                         VisualizationExportBackground background);

} // namespace quillbrae::VisualizationExportService
