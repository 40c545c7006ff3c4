#pragma once

#include "Platform/HTTPRequest.h"

#include <stop_token>
#include <string>

namespace quillbrae {

// The one way the catalog, provider, gateway and local-server clients reach the network. Blocks
// until the exchange ends; implementations are safe to call from many threads at once.
class HTTPFetching {
public:
    virtual ~HTTPFetching() = default;

    // The response body of a status 200-299. Throws AcademicClientError::httpStatus for any other
    // status (the body is dropped), HTTPTransportError when the exchange fails, and
    // CancellationError when the stop token is triggered.
    virtual std::string data(const HTTPRequest& request, std::stop_token stopToken) const = 0;
};

} // namespace quillbrae
