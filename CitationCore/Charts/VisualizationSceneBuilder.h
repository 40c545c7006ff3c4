#pragma once

#include "Charts/VisualizationRenderAppearance.h"
#include "Charts/VisualizationRendererPayload.h"
#include "Charts/VisualizationScene.h"

namespace quillbrae::VisualizationRenderer {

// Lays out one chart on a 960 by 560 canvas: the title, the two axis lines, the marks of the
// specification's template and the provenance footer. The payload's rows are drawn as they are, in
// their order (filtering, aggregation, sorting and the limit happened before). The same payload
// and appearance always give an equal scene.
//
// Throws the specification's own VisualizationSpecError when its mappings do not fit the rows or
// its palette is invalid, and VisualizationRendererError for a channel the template needs that is
// not bound, a cell that must be a number and is not, or a column that is absent. Every number of
// the scene is finite: where a field's values span more than doubles can hold, so that a position
// would not be, the build fails with invalidNumber of that field.
VisualizationScene scene(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance);

} // namespace quillbrae::VisualizationRenderer
