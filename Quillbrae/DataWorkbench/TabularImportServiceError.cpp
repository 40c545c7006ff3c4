/*
 * what() returns the error case name built from the type's name and the kind through
 * errorCaseName.
 */
#include "DataWorkbench/TabularImportServiceError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* TabularImportServiceError::what() const noexcept
{
    return errorCaseName<"TabularImportServiceError">(kind_);
}

} // namespace quillbrae
