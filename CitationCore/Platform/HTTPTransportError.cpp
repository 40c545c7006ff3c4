/*
 * Spells each Kind as a literal "HTTPTransportError.kind" for what(), so the text never allocates.
 * transportCode is not part of it.
 */
#include "Platform/HTTPTransportError.h"

namespace quillbrae {

const char* HTTPTransportError::what() const noexcept
{
    // Every enumerator is listed with no default, so a value outside Kind leaves the switch.
    switch (kind_) {
    case Kind::invalidRequest:
        return "HTTPTransportError.invalidRequest";
    case Kind::secretNotProtected:
        return "HTTPTransportError.secretNotProtected";
    case Kind::cannotConnect:
        return "HTTPTransportError.cannotConnect";
    case Kind::timedOut:
        return "HTTPTransportError.timedOut";
    case Kind::tls:
        return "HTTPTransportError.tls";
    case Kind::tooLarge:
        return "HTTPTransportError.tooLarge";
    case Kind::redirectRefused:
        return "HTTPTransportError.redirectRefused";
    case Kind::other:
        return "HTTPTransportError.other";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "HTTPTransportError";
}

} // namespace quillbrae
