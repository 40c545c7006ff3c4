#include "Synthesis/SynthesisEndpoint.h"

#include "Platform/HTTPURL.h"
#include "Platform/LoopbackHost.h"
#include "Synthesis/SynthesisTransportError.h"

#include <utility>

namespace quillbrae {

SynthesisEndpoint::SynthesisEndpoint(std::string url, bool hostedAuthorized) : url_(std::move(url))
{
    // The host as libcurl reads it is the one it would connect to.
    const auto parsed = HTTPURL::parse(url_);
    if (!parsed)
        throw SynthesisTransportError(SynthesisTransportError::Kind::invalidEndpoint);
    isLocal_ = isLocalNetworkHost(parsed->host);
    if (!isLocal_ && !(hostedAuthorized && parsed->scheme == "https"))
        throw SynthesisTransportError(SynthesisTransportError::Kind::invalidEndpoint);
}

} // namespace quillbrae
