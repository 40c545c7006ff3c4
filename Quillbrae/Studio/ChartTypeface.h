#pragma once

#include <QFont>

namespace quillbrae {

// The font of every text of an exported chart at a size in canvas units. The chart's typeface is
// Helvetica, which this system does not have; Liberation Sans has the same metrics. It is loaded
// from its file rather than chosen by fontconfig, so that an export does not change with the fonts
// a machine happens to prefer. Throws VisualizationExportError::Kind::renderingFailed when the
// file cannot be loaded. May be called on any thread.
QFont chartFont(int pixelSize);

} // namespace quillbrae
