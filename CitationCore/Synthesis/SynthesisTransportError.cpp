#include "Synthesis/SynthesisTransportError.h"

namespace quillbrae {

const char* SynthesisTransportError::what() const noexcept
{
    switch (kind_) {
    case Kind::hostedKeyRequired:
        return "hosted key required";
    case Kind::invalidEndpoint:
        return "invalid endpoint";
    case Kind::responseTooLarge:
        return "response too large";
    case Kind::malformedResponse:
        return "malformed response";
    case Kind::redirected:
        return "redirected";
    case Kind::responseOriginMismatch:
        return "response origin mismatch";
    }
    return "synthesis transport error";
}

} // namespace quillbrae
