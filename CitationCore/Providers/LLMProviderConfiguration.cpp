/*
 * Builds a provider configuration, taking the provider's default model only when no model is
 * given, and compares two configurations.
 */
#include "Providers/LLMProviderConfiguration.h"

#include "Platform/Text.h"

#include <utility>

namespace quillbrae {

LLMProviderConfiguration::LLMProviderConfiguration(LLMProviderID id, std::optional<std::string> model,
                                                   std::optional<std::string> baseURL)
    : model(model ? std::move(*model) : std::string(defaultModel(id))), baseURL(std::move(baseURL)), id_(id)
{
}

bool operator==(const LLMProviderConfiguration& lhs, const LLMProviderConfiguration& rhs)
{
    // Only the model is compared as canonically equivalent text; the provider and the base address
    // must match exactly.
    return lhs.id_ == rhs.id_ && canonicallyEquivalent(lhs.model, rhs.model) && lhs.baseURL == rhs.baseURL;
}

} // namespace quillbrae
