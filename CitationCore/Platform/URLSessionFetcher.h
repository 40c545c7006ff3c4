#pragma once

#include "Platform/HTTPFetching.h"
#include "Platform/HTTPLineStreaming.h"
#include "Platform/HTTPResponse.h"
#include "Platform/HTTPTransportLibrary.h"

#include <cstdint>
#include <string_view>

namespace quillbrae {

// The production fetcher, on libcurl in the HTTP transport's module (HTTPTransportLibrary), loaded
// on the first request; an exchange throws LibraryModuleError when it cannot be. Speaks only http
// and https (redirects included), sends no cookies and keeps no cache. A request follows up to ten
// redirects unless its policy refuses them or it carries a key; a refused redirect fails with
// HTTPTransportError::Kind::redirectRefused.
// Proxies named in the environment are used, except for the hosts of bypassesProxy (this
// computer, the user's own network, and what no_proxy names), which are always reached directly;
// a request that carries a key passes a proxy only through a CONNECT tunnel.
// The request's time-out limits each wait (for the connection or the next bytes), not the whole
// transfer, and a stop request ends the exchange within a fraction of a second.
class URLSessionFetcher final : public HTTPFetching {
public:
    std::string data(const HTTPRequest& request, std::stop_token stopToken) const override;

    // One exchange without the status rule: the status, the body and the final address. Throws
    // HTTPTransportError or CancellationError as data() does.
    HTTPResponse exchange(const HTTPRequest& request, std::stop_token stopToken) const;

    // Takes the final response's status and the next piece of its body.
    using BodyReceiver = HTTPTransportLibrary::BodyReceiver;

    // One exchange whose body is handed to `receive` piece by piece as it arrives, on the calling
    // thread, instead of being collected; the request's byte limit does not apply (the receiver
    // holds what it needs). A receiver that answers `enough` ends the transfer without failure. The
    // time-out counts from the end of each receiver call, so a slow receiver slows the reading but
    // does not time it out. Returns the final status, also when no body came. Throws as exchange()
    // does, and passes on what the receiver throws once the transfer has stopped.
    std::int64_t stream(const HTTPRequest& request, std::stop_token stopToken, const BodyReceiver& receive) const;
};

} // namespace quillbrae
