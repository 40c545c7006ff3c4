#pragma once

#include <string>

namespace quillbrae {

// A base URL that may receive evidence for a synthesis. A server on this computer or the local
// network may use plain http; any other needs the user's authorisation and https.
class SynthesisEndpoint {
public:
    // Throws SynthesisTransportError invalidEndpoint unless the URL is http or https with a host,
    // and, when that host is not local, hostedAuthorized is true and the scheme https.
    SynthesisEndpoint(std::string url, bool hostedAuthorized);

    // As given, path, port and query untouched.
    const std::string& url() const { return url_; }
    bool isLocal() const { return isLocal_; }

    friend bool operator==(const SynthesisEndpoint&, const SynthesisEndpoint&) = default;

private:
    std::string url_;
    bool isLocal_;
};

} // namespace quillbrae
