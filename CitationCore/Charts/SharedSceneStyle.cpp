/*
 * Gives SharedSceneStyle its shared, never-changed style: a default-made handle points at one
 * empty style shared by every default handle, and a handle made from a style gets its own
 * allocation.
 */
#include "Charts/SharedSceneStyle.h"

namespace quillbrae {

SharedSceneStyle::SharedSceneStyle()
{
    // A function-local static is built once, on first use; later default handles only copy the
    // pointer and allocate nothing.
    static const auto none = std::make_shared<const VisualizationSceneStyle>();
    style_ = none;
}

// Each handle made from a style allocates anew, so two handles from equal styles hold separate
// objects yet compare equal by value.
SharedSceneStyle::SharedSceneStyle(VisualizationSceneStyle style)
    : style_(std::make_shared<const VisualizationSceneStyle>(std::move(style)))
{
}

} // namespace quillbrae
