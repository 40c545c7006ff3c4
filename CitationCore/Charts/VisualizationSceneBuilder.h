#pragma once

#include "Charts/VisualizationRenderAppearance.h"
#include "Charts/VisualizationRendererPayload.h"
#include "Charts/VisualizationScene.h"

#include <cstddef>

namespace quillbrae::VisualizationRenderer {

// Takes a scene's marks in painting order as they are laid out, so that a drawing of many marks
// need not hold them all at once.
class VisualizationSceneMarkSink {
public:
    virtual ~VisualizationSceneMarkSink() = default;
    // About this many more marks are coming.
    virtual void expect(std::size_t count) = 0;
    virtual void add(VisualizationSceneMark mark) = 0;
};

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

// The same scene without its marks, each handed to `marks` instead as it is laid out; on a throw,
// `marks` may hold the first of them.
VisualizationScene scene(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance,
                         VisualizationSceneMarkSink& marks);

} // namespace quillbrae::VisualizationRenderer
