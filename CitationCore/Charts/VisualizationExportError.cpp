/*
 * Gives each error kind a fixed identifier as what(), with no user text.
 */
#include "Charts/VisualizationExportError.h"

namespace quillbrae {

const char* VisualizationExportError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsafeSVG:
        return "VisualizationExportError.unsafeSVG";
    case Kind::renderingFailed:
        return "VisualizationExportError.renderingFailed";
    }
    // Returned only when the kind holds a value outside the enumeration.
    return "VisualizationExportError";
}

} // namespace quillbrae
