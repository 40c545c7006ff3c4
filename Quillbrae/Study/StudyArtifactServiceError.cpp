/*
 * Supplies what() for StudyArtifactServiceError as the case name errorCaseName gives its kind.
 */
#include "Study/StudyArtifactServiceError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* StudyArtifactServiceError::what() const noexcept
{
    return errorCaseName<"StudyArtifactServiceError">(kind_);
}

} // namespace quillbrae
