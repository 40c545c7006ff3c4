#pragma once

#include <exception>
#include <stop_token>

namespace quillbrae {

// Thrown by a blocking call whose stop token was triggered. Every layer lets it pass untouched,
// so a cancelled run ends without being reported as a failure.
class CancellationError final : public std::exception {
public:
    const char* what() const noexcept override;
};

// Throws CancellationError when a stop was requested on the token.
void throwIfCancelled(const std::stop_token& stopToken);

} // namespace quillbrae
