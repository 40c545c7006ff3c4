#pragma once

#include "Platform/HTTPLineStreaming.h"
#include "Platform/HTTPRequest.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/HTTPURL.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// One exchange as the fetcher has decided it, for libcurl to carry out.
struct HTTPTransfer {
    const HTTPRequest& request; // checked: its URL, method and headers are sent as they are
    std::vector<std::string> headerLines; // in libcurl's form ("Name: value", "Name;", "Name:")
    bool followsRedirects = true;
    bool bypassesProxy = false; // reach the host directly, whatever proxy the environment names
    // A body longer than this, announced or received, fails the exchange as tooLarge.
    std::optional<std::size_t> bodyLimit;
};

// How an exchange ended. A failure, a stop request and a receiver's exception end it without an
// exception of ours crossing into or out of the module: the fetcher throws them.
struct HTTPTransferOutcome {
    struct Failure {
        HTTPTransportError::Kind kind = HTTPTransportError::Kind::other;
        int transportCode = 0;
    };

    std::optional<Failure> failure;
    bool cancelled = false;
    std::exception_ptr receiverFailure; // what the receiver threw
    std::int64_t status = 0; // the final response's
    bool redirectOffered = false; // the final response names a redirect target (not followed)
    std::string finalURL; // after any redirects followed
};

// libcurl, which with the ~20 libraries it needs adds about 30 ms to the start of a program that
// links it, though no start sends a request. It lives in a module of its own, loaded on the first
// URL read or exchange.
class HTTPTransportLibrary {
public:
    // The module's file, found as libraryModuleEntry finds modules.
    static constexpr char moduleFileName[] = "QuillbraeHTTPTransport.so";

    // The module, loaded on the first call. Throws LibraryModuleError when it cannot be.
    static const HTTPTransportLibrary& loaded();

    virtual ~HTTPTransportLibrary() = default;

    // See HTTPURL::parse and HTTPURL::replacingPath.
    virtual std::optional<HTTPURL> parseURL(std::string_view text) const = 0;
    virtual std::optional<std::string> replacingURLPath(std::string_view text, std::string_view encodedPath) const = 0;

    // Takes the final response's status and the next piece of its body.
    using BodyReceiver = std::function<StreamReception(std::int64_t status, std::string_view piece)>;

    // Runs the exchange on the calling thread, handing the body to `receive` as it arrives (see
    // URLSessionFetcher::stream). Ends within a fraction of a second of a stop request, and after the
    // request's time-out without bytes in either direction (failing as timedOut).
    virtual HTTPTransferOutcome exchange(const HTTPTransfer& transfer, std::stop_token stopToken,
                                         const BodyReceiver& receive) const = 0;

    // libcurl's sentence for its result code, without a final full stop.
    virtual std::string transportCodeDescription(int transportCode) const = 0;
};

} // namespace quillbrae

// The one function the module exports.
extern "C" [[gnu::visibility("default")]] const quillbrae::HTTPTransportLibrary* quillbraeHTTPTransport();
