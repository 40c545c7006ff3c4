#pragma once

#include "Providers/LLMProviderID.h"

#include <optional>
#include <string>

namespace quillbrae {

// A provider with the model to ask and, for an OpenAI-compatible server, its base address.
class LLMProviderConfiguration {
public:
    // Without a model, the provider's default model; a given model is kept as it is, even empty.
    // The base address is kept for every provider, though only OpenAI-compatible servers use it.
    explicit LLMProviderConfiguration(LLMProviderID id, std::optional<std::string> model = std::nullopt,
                                      std::optional<std::string> baseURL = std::nullopt);

    LLMProviderID id() const { return id_; }

    std::string model;
    std::optional<std::string> baseURL;

    // Same provider, canonically equivalent models and the same base address (or both absent).
    friend bool operator==(const LLMProviderConfiguration& lhs, const LLMProviderConfiguration& rhs);

private:
    LLMProviderID id_;
};

} // namespace quillbrae
