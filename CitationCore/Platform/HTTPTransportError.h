#pragma once

#include <exception>

namespace quillbrae {

// An exchange that brought back no usable response. The app words each kind; transportCode keeps
// the HTTP stack's own result code (0 when the failure was found before sending) for diagnostics.
class HTTPTransportError final : public std::exception {
public:
    enum class Kind {
        invalidRequest, // the URL is not an http or https URL with a host, or a method or header is malformed
        secretNotProtected, // a request carrying a key would go over plain http to a host that is not loopback
        cannotConnect, // the host could not be resolved or reached
        timedOut, // no connection, or no bytes in either direction, within the request's time-out
        tls, // the TLS handshake or the server's certificate failed
        tooLarge, // the response body would pass the request's byte limit
        redirectRefused, // the server redirected a request that must not follow redirects
        other, // any other failure of the exchange (connection dropped, malformed response)
    };

    explicit HTTPTransportError(Kind kind, int transportCode = 0) noexcept : kind_(kind), transportCode_(transportCode)
    {
    }

    Kind kind() const noexcept { return kind_; }
    int transportCode() const noexcept { return transportCode_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int transportCode_;
};

} // namespace quillbrae
