/*
 * Gives what() as the type and kind name, as in VisualizationPersistenceError.staleDataset.
 */
#include "Studio/VisualizationPersistenceError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* VisualizationPersistenceError::what() const noexcept
{
    return errorCaseName<"VisualizationPersistenceError">(kind_);
}

} // namespace quillbrae
