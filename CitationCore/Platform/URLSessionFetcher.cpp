#include "Platform/URLSessionFetcher.h"

#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/HTTPTransportLibrary.h"
#include "Platform/HTTPURL.h"
#include "Platform/LoopbackHost.h"
#include "Platform/ProxyBypass.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

namespace quillbrae {
namespace {

using Kind = HTTPTransportError::Kind;

bool isToken(std::string_view text)
{
    constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::ranges::all_of(text, [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || kPunctuation.find(c) != std::string_view::npos;
    });
}

bool isHeaderValue(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Refuses, before anything is sent, what the HTTP stack would send in another form than built or
// what must not be sent at all; gives the parts of the URL the exchange is decided on.
HTTPURL validate(const HTTPRequest& request)
{
    auto url = HTTPURL::parse(request.url);
    if (!url || !isToken(request.method) || request.timeout.count() <= 0)
        throw HTTPTransportError(Kind::invalidRequest);
    for (const auto& header : request.headers) {
        if (!isToken(header.name) || !isHeaderValue(header.value))
            throw HTTPTransportError(Kind::invalidRequest);
    }
    if (request.carriesSecret && url->scheme != "https" && !isLoopbackHost(url->host))
        throw HTTPTransportError(Kind::secretNotProtected);
    return std::move(*url);
}

// The hosts the user's environment sends past its proxy, under libcurl's names for them.
std::string environmentNoProxy()
{
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name))
            return value;
    }
    return {};
}

std::vector<std::string> headerLines(const HTTPRequest& request)
{
    std::vector<std::string> lines;
    for (const auto& header : request.headers) {
        // "Name:" would remove the header; "Name;" is libcurl's form for an empty value.
        lines.push_back(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // No "Expect: 100-continue" pause before larger bodies, and no form content type that the
    // request did not ask for.
    if (!request.header("Expect"))
        lines.emplace_back("Expect:");
    if (!request.header("Content-Type"))
        lines.emplace_back("Content-Type:");
    return lines;
}

// Runs one exchange on the calling thread, handing the body to `receive` as it arrives.
HTTPTransferOutcome perform(const HTTPRequest& request, const std::stop_token& stopToken,
                            const URLSessionFetcher::BodyReceiver& receive, std::optional<std::size_t> bodyLimit)
{
    const HTTPURL url = validate(request);
    throwIfCancelled(stopToken);

    // A proxy named in the environment sees what it forwards. Servers on this computer and on the
    // user's own network are reached directly, so a key over plain http (allowed only to a
    // loopback host) and a document sent to a local model never meet a proxy; https always passes
    // a proxy inside a tunnel (CONNECT), TLS from end to end.
    const HTTPTransfer transfer{request, headerLines(request), request.followsRedirects(),
                                bypassesProxy(url.host, environmentNoProxy()), bodyLimit};
    HTTPTransferOutcome outcome = HTTPTransportLibrary::loaded().exchange(transfer, stopToken, receive);
    if (outcome.receiverFailure)
        std::rethrow_exception(outcome.receiverFailure);
    if (outcome.cancelled)
        throwIfCancelled(stopToken);
    if (outcome.failure)
        throw HTTPTransportError(outcome.failure->kind, outcome.failure->transportCode);
    if (!request.followsRedirects() && outcome.status >= 300 && outcome.status <= 399 && outcome.redirectOffered)
        throw HTTPTransportError(Kind::redirectRefused);
    if (outcome.finalURL.empty())
        outcome.finalURL = request.url;
    return outcome;
}

} // namespace

std::string URLSessionFetcher::data(const HTTPRequest& request, std::stop_token stopToken) const
{
    return exchange(request, std::move(stopToken)).successBody();
}

HTTPResponse URLSessionFetcher::exchange(const HTTPRequest& request, std::stop_token stopToken) const
{
    std::string body;
    const BodyReceiver collect = [&](std::int64_t, std::string_view piece) {
        body.append(piece);
        return StreamReception::more;
    };
    HTTPTransferOutcome outcome = perform(request, stopToken, collect, request.responseByteLimit);
    return HTTPResponse{outcome.status, std::move(body), std::move(outcome.finalURL)};
}

std::int64_t URLSessionFetcher::stream(const HTTPRequest& request, std::stop_token stopToken,
                                       const BodyReceiver& receive) const
{
    return perform(request, stopToken, receive, std::nullopt).status;
}

} // namespace quillbrae
