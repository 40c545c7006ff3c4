#pragma once

#include <QFont>

namespace quillbrae {

// The font of every text of a drawn chart at a size in canvas units. The chart's typeface is
// Helvetica, which this system does not have; Liberation Sans has the same metrics. Characters it
// lacks (emoji, symbols) fall back to Symbola, whose glyphs are outlines and so are drawn alike in a
// PNG and carried by a PDF. Both are loaded from their files rather than chosen by fontconfig, so
// that a chart does not change with the fonts a machine happens to prefer. Throws
// VisualizationExportError::Kind::renderingFailed when a file cannot be loaded. May be called on any
// thread.
QFont chartFont(int pixelSize);

} // namespace quillbrae
