#pragma once

#include "Platform/HTTPRequest.h"
#include "Synthesis/SynthesisHTTPResponse.h"

#include <cstdint>
#include <stop_token>

namespace quillbrae {

// Carries one synthesis exchange with a byte limit on the response body.
class SynthesisHTTPTransport {
public:
    virtual ~SynthesisHTTPTransport() = default;

    // The body of a status 200-299 and its final URL. Blocks; throws CancellationError when the stop
    // token is triggered.
    virtual SynthesisHTTPResponse data(const HTTPRequest& request, std::int64_t byteLimit,
                                       std::stop_token stopToken) const = 0;
};

} // namespace quillbrae
