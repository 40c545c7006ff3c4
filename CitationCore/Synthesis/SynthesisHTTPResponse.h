#pragma once

#include <string>

namespace quillbrae {

// The outcome of one synthesis exchange: the body and the URL it came from.
struct SynthesisHTTPResponse {
    std::string data;
    std::string finalURL;

    friend bool operator==(const SynthesisHTTPResponse&, const SynthesisHTTPResponse&) = default;
};

} // namespace quillbrae
