#include "Platform/HTTPTransportError.h"

namespace quillbrae {

const char* HTTPTransportError::what() const noexcept
{
    switch (kind_) {
    case Kind::invalidRequest:
        return "invalid HTTP request";
    case Kind::secretNotProtected:
        return "key would be sent without TLS";
    case Kind::cannotConnect:
        return "cannot connect";
    case Kind::timedOut:
        return "timed out";
    case Kind::tls:
        return "TLS failure";
    case Kind::tooLarge:
        return "response too large";
    case Kind::redirectRefused:
        return "redirect refused";
    case Kind::other:
        return "HTTP transfer failed";
    }
    return "HTTP transport error";
}

} // namespace quillbrae
