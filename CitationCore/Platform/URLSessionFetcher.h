#pragma once

#include "Platform/HTTPFetching.h"
#include "Platform/HTTPResponse.h"

namespace quillbrae {

// The production fetcher, on libcurl. Speaks only http and https (redirects included), sends no
// cookies and keeps no cache. A request follows up to ten redirects unless its policy refuses them
// or it carries a key; a refused redirect fails with HTTPTransportError::Kind::redirectRefused.
// The request's time-out limits each wait (for the connection or the next bytes), not the whole
// transfer, and a stop request ends the exchange within a fraction of a second.
class URLSessionFetcher final : public HTTPFetching {
public:
    URLSessionFetcher();

    std::string data(const HTTPRequest& request, std::stop_token stopToken) const override;

    // One exchange without the status rule: the status, the body and the final address. Throws
    // HTTPTransportError or CancellationError as data() does.
    HTTPResponse exchange(const HTTPRequest& request, std::stop_token stopToken) const;
};

} // namespace quillbrae
