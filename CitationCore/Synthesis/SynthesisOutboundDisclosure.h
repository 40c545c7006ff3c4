#pragma once

#include "Synthesis/EvidenceSynthesisRequest.h"

#include <string>

namespace quillbrae {

// Exactly what a synthesis would send and where, shown to the user before a run, with a hash that
// changes whenever any of it does.
struct SynthesisOutboundDisclosure {
    std::string provider; // the label the caller passed
    std::string model;
    std::string destination; // the URL the body is posted to
    std::string systemInstruction;
    EvidenceSynthesisRequest request;
    std::string body; // the exact HTTP body
    // SHA-256 of provider, model and destination, each followed by a line feed, then the body; 64
    // lower-case hexadecimal characters.
    std::string consentHash;

    friend bool operator==(const SynthesisOutboundDisclosure&, const SynthesisOutboundDisclosure&) = default;
};

} // namespace quillbrae
