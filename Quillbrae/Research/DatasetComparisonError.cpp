/*
 * Builds an error's message text from its kind, using errorCaseName.
 */
#include "Research/DatasetComparisonError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* DatasetComparisonError::what() const noexcept
{
    return errorCaseName<"DatasetComparisonError">(kind_);
}

} // namespace quillbrae
