#include "Resolution/IncompleteResolutionError.h"

#include <utility>

namespace quillbrae {

IncompleteResolutionError::IncompleteResolutionError(int resolvedCount, std::exception_ptr failure)
    : resolvedCount_(resolvedCount), failure_(std::move(failure))
{
}

const char* IncompleteResolutionError::what() const noexcept
{
    return "IncompleteResolutionError";
}

} // namespace quillbrae
