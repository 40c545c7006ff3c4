#pragma once

#include <exception>

namespace quillbrae {

// Failures of the synthesis endpoint rule, transport and client. No payload and no message; the
// app shows the platform's generic description.
class SynthesisTransportError final : public std::exception {
public:
    enum class Kind {
        hostedKeyRequired, // a hosted endpoint called without an API key
        invalidEndpoint, // the base URL may not receive evidence
        responseTooLarge, // the response body passes the byte limit
        malformedResponse, // the exchange or the reply cannot be used
        redirected, // the server answered with a redirect
        responseOriginMismatch, // the response came from another scheme, host or port
    };

    explicit SynthesisTransportError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace quillbrae
