#pragma once

#include "Synthesis/EvidenceSynthesisRequest.h"
#include "Synthesis/EvidenceSynthesisResult.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// A client that runs one evidence synthesis with a language model.
class EvidenceSynthesisProviding {
public:
    virtual ~EvidenceSynthesisProviding() = default;

    // The result, validated against the request's evidence and scope hash. The key may be empty;
    // hostedAuthorized says whether the user allowed evidence to go to a hosted service. Blocks;
    // throws CancellationError when the stop token is triggered.
    virtual EvidenceSynthesisResult synthesize(const EvidenceSynthesisRequest& request, std::string_view model,
                                               std::string_view apiKey, bool hostedAuthorized,
                                               std::stop_token stopToken) const = 0;
};

} // namespace quillbrae
