#pragma once

#include "Providers/LLMExtractionInput.h"
#include "Providers/LLMExtractionResult.h"

#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

// A model provider that proposes citations for documents. Implementations keep no state between
// calls and may serve any number of calls at once.
class CitationLLMProviding {
public:
    virtual ~CitationLLMProviding() = default;

    // The provider's name for people ("Anthropic", "OpenAI", ...).
    virtual const std::string& displayName() const = 0;

    // One result per input, in input order. Fails with the first failure in input order: the
    // fetcher's errors (HTTPTransportError, AcademicClientError::httpStatus, CancellationError) or
    // the AcademicClientError the client raises for an unreadable reply.
    virtual std::vector<LLMExtractionResult> extract(const std::vector<LLMExtractionInput>& inputs,
                                                     const std::string& model, const std::string& apiKey,
                                                     std::stop_token stopToken) const = 0;

    // Returns when the provider accepts the key for the model; fails with what the request raised.
    virtual void validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const = 0;
};

} // namespace quillbrae
