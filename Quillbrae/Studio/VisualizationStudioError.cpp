/*
 * Gives a studio error the what() text that errorCaseName builds from the type name and its kind.
 */
#include "Studio/VisualizationStudioError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* VisualizationStudioError::what() const noexcept
{
    return errorCaseName<"VisualizationStudioError">(kind_);
}

} // namespace quillbrae
