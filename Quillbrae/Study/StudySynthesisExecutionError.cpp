/*
 * what() returns whatever errorCaseName gives for this type's name and the stored kind; the error
 * holds no other text.
 */
#include "Study/StudySynthesisExecutionError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* StudySynthesisExecutionError::what() const noexcept
{
    return errorCaseName<"StudySynthesisExecutionError">(kind_);
}

} // namespace quillbrae
