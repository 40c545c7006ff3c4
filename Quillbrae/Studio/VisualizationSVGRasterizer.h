#pragma once

#include "Studio/VisualizationExportRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace quillbrae::VisualizationExportService {

// An SVG document that passed the safety check, drawn over the whole of an image of
// (width × scale) by (height × scale) pixels, premultiplied ARGB. Throws
// VisualizationExportError::Kind::renderingFailed when the document cannot be read or the image
// cannot be made. Runs where its caller runs.
QImage rasterizedImage(QByteArrayView svg, int width, int height, int scale, VisualizationExportBackground background);

// The same image encoded as PNG; a failure to encode is renderingFailed too.
QByteArray rasterizedPNG(QByteArrayView svg, int width, int height, int scale,
                         VisualizationExportBackground background);

} // namespace quillbrae::VisualizationExportService
