/*
 * Maps each transport error kind to a fixed name for what(), since the error carries no message.
 */
#include "Synthesis/SynthesisTransportError.h"

namespace quillbrae {

const char* SynthesisTransportError::what() const noexcept
{
    switch (kind_) {
    case Kind::hostedKeyRequired:
        return "SynthesisTransportError.hostedKeyRequired";
    case Kind::invalidEndpoint:
        return "SynthesisTransportError.invalidEndpoint";
    case Kind::responseTooLarge:
        return "SynthesisTransportError.responseTooLarge";
    case Kind::malformedResponse:
        return "SynthesisTransportError.malformedResponse";
    case Kind::redirected:
        return "SynthesisTransportError.redirected";
    case Kind::responseOriginMismatch:
        return "SynthesisTransportError.responseOriginMismatch";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast.
    return "SynthesisTransportError";
}

} // namespace quillbrae
