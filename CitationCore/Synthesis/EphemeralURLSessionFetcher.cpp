/*
 * Runs the HTTP exchanges of a synthesis through a URLSessionFetcher member. Both data overloads
 * go through exchange, which forces redirects to be refused. It also turns the transport's
 * redirect and size failures into SynthesisTransportError kinds and rethrows every other error
 * unchanged. The overload that takes a byte limit also returns the URL the response came from.
 */
#include "Synthesis/EphemeralURLSessionFetcher.h"

#include "Platform/HTTPTransportError.h"
#include "Synthesis/SynthesisTransportError.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quillbrae {

SynthesisHTTPResponse EphemeralURLSessionFetcher::data(const HTTPRequest& request, std::int64_t byteLimit,
                                                       std::stop_token stopToken) const
{
    // A negative byteLimit is clamped to 0. Example: -5 becomes 0, and 1,000 stays 1,000. The cast
    // to size_t is only done after the clamp makes the value non-negative.
    HTTPRequest limited = request;
    // A negative limit admits only an empty body, as a limit of 0 does.
    limited.responseByteLimit =
        static_cast<std::size_t>(std::clamp<std::int64_t>(byteLimit, 0, std::numeric_limits<std::int64_t>::max()));
    HTTPResponse response = exchange(std::move(limited), std::move(stopToken));
    // The URL is moved out on its own line before the response is passed as an rvalue to
    // successBody.
    std::string finalURL = std::move(response.url);
    return {std::move(response).successBody(), std::move(finalURL)};
}

std::string EphemeralURLSessionFetcher::data(const HTTPRequest& request, std::stop_token stopToken) const
{
    return exchange(request, std::move(stopToken)).successBody();
}

HTTPResponse EphemeralURLSessionFetcher::exchange(HTTPRequest request, std::stop_token stopToken) const
{
    // The redirect policy is set here for every caller, so neither data overload can follow a
    // redirect, whatever the incoming request says.
    request.redirectPolicy = RedirectPolicy::refuse;
    try {
        return fetcher_.exchange(request, std::move(stopToken));
    } catch (const HTTPTransportError& error) {
        if (error.kind() == HTTPTransportError::Kind::redirectRefused)
            throw SynthesisTransportError(SynthesisTransportError::Kind::redirected);
        if (error.kind() == HTTPTransportError::Kind::tooLarge)
            throw SynthesisTransportError(SynthesisTransportError::Kind::responseTooLarge);
        // Other transport failures pass through with their original type and kind.
        throw;
    }
}

} // namespace quillbrae
