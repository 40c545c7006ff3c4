/*
 * Maps each Kind to its what() name through errorCaseName, and to the sentence the user is shown.
 */
#include "Research/LocalAnalysisError.h"

#include "Platform/ErrorCaseName.h"

namespace quillbrae {

const char* LocalAnalysisError::what() const noexcept
{
    return errorCaseName<"LocalAnalysisError">(kind_);
}

std::string_view LocalAnalysisError::description() const noexcept
{
    switch (kind_) {
    case Kind::unavailable:
        return "Local analysis is unavailable.";
    case Kind::invalidRequest:
        return "The dataset could not be analyzed safely.";
    case Kind::duplicateRequest:
        return "That analysis is already running.";
    case Kind::timeout:
        return "Local analysis timed out.";
    case Kind::cancelled:
        return "The analysis was cancelled.";
    case Kind::invalidResult:
        return "Local analysis returned an unreadable result.";
    }
    // Reached only by a Kind value outside the six enumerators, such as one cast from an integer;
    // it repeats the unavailable sentence.
    return "Local analysis is unavailable.";
}

} // namespace quillbrae
