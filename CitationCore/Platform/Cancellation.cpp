/*
 * Turns a stop request on a token into a thrown CancellationError, whose message is its class
 * name.
 */
#include "Platform/Cancellation.h"

namespace quillbrae {

const char* CancellationError::what() const noexcept
{
    return "CancellationError";
}

void throwIfCancelled(const std::stop_token& stopToken)
{
    if (stopToken.stop_requested())
        throw CancellationError{};
}

} // namespace quillbrae
