/*
 * Gives each lifecycle kind a fixed identifier as what(), with no user text.
 */
#include "Charts/VisualizationExportLifecycleError.h"

namespace quillbrae {

const char* VisualizationExportLifecycleError::what() const noexcept
{
    switch (kind_) {
    case Kind::cancelled:
        return "VisualizationExportLifecycleError.cancelled";
    case Kind::destinationExists:
        return "VisualizationExportLifecycleError.destinationExists";
    case Kind::writeFailed:
        return "VisualizationExportLifecycleError.writeFailed";
    }
    // Returned only when the kind holds a value outside the enumeration.
    return "VisualizationExportLifecycleError";
}

} // namespace quillbrae
