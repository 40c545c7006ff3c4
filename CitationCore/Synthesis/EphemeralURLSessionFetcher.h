#pragma once

#include "Platform/HTTPFetching.h"
#include "Platform/URLSessionFetcher.h"
#include "Synthesis/SynthesisHTTPTransport.h"

namespace quillbrae {

// The transport of a synthesis: every exchange on a fresh libcurl handle of its own (no connection,
// cookie or cache shared with any other exchange), no redirect followed, the body cut off as soon as
// it would pass the byte limit, the request's time-out as the longest wait for the connection or the
// next bytes, and a stop request ending the exchange at once.
class EphemeralURLSessionFetcher final : public SynthesisHTTPTransport, public HTTPFetching {
public:
    // Throws SynthesisTransportError redirected for any redirect (the target is never contacted) and
    // responseTooLarge for a body longer than byteLimit (a body of exactly the limit passes),
    // AcademicClientError::httpStatus for a status outside 200-299, HTTPTransportError when the
    // exchange fails and CancellationError when the stop token is triggered.
    SynthesisHTTPResponse data(const HTTPRequest& request, std::int64_t byteLimit,
                               std::stop_token stopToken) const override;

    // The same exchange with the request's own byte limit, returning only the body.
    std::string data(const HTTPRequest& request, std::stop_token stopToken) const override;

private:
    HTTPResponse exchange(HTTPRequest request, std::stop_token stopToken) const;

    URLSessionFetcher fetcher_;
};

} // namespace quillbrae
