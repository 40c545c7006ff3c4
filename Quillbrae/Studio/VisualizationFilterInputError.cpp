/*
 * Reports an input error's kind, named under this error type, as its what() text.
 */
#include "Studio/VisualizationFilterInputError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* VisualizationFilterInputError::what() const noexcept
{
    return errorCaseName<"VisualizationFilterInputError">(kind_);
}

} // namespace quillbrae
