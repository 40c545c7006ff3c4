/*
 * what() returns errorCaseName's text for the stored kind, so the error holds no message of its
 * own.
 */
#include "Study/StudySynthesisAuthorizationError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* StudySynthesisAuthorizationError::what() const noexcept
{
    return errorCaseName<"StudySynthesisAuthorizationError">(kind_);
}

} // namespace quillbrae
