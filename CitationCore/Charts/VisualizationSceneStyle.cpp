/*
 * Builds the text style once, on first use, and returns that same object by reference to every
 * caller.
 */
#include "Charts/VisualizationSceneStyle.h"

namespace quillbrae {

const VisualizationSceneStyle& VisualizationSceneStyle::text()
{
    static const VisualizationSceneStyle style{
        .fill = "#20242a", .stroke = std::nullopt, .strokeWidth = 0, .dash = {}, .opacity = 1, .cue = std::nullopt};
    return style;
}

} // namespace quillbrae
