/*
 * Gives the analysis error a what() text: the case name that errorCaseName derives for the error's
 * kind.
 */
#include "DataWorkbench/DatasetAnalysisError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* DatasetAnalysisError::what() const noexcept
{
    return errorCaseName<"DatasetAnalysisError">(kind_);
}

} // namespace quillbrae
