/*
 * Gives the review error its what() text from the case name of its kind.
 */
#include "Study/StudyArtifactReviewError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* StudyArtifactReviewError::what() const noexcept
{
    return errorCaseName<"StudyArtifactReviewError">(kind_);
}

} // namespace quillbrae
