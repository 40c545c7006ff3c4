/*
 * Chooses the client class for the configured provider and hands each one the shared fetcher and
 * the contact; only the OpenAI-compatible client receives a base address.
 */
#include "Providers/LLMProviderFactory.h"

#include "Providers/AnthropicClient.h"
#include "Providers/GeminiClient.h"
#include "Providers/OpenAIClient.h"
#include "Providers/OpenAICompatibleClient.h"

#include <utility>

namespace quillbrae::LLMProviderFactory {

std::unique_ptr<CitationLLMProviding> makeClient(const LLMProviderConfiguration& configuration,
                                                 std::shared_ptr<const HTTPFetching> fetcher,
                                                 const CatalogContact& contact)
{
    switch (configuration.id()) {
    case LLMProviderID::anthropic:
        return std::make_unique<AnthropicClient>(std::move(fetcher), contact);
    case LLMProviderID::openAI:
        return std::make_unique<OpenAIClient>(std::move(fetcher), contact);
    case LLMProviderID::gemini:
        return std::make_unique<GeminiClient>(std::move(fetcher), contact);
    case LLMProviderID::openAICompatible:
        // Breaking out instead of returning lets this case share the return below, which is also
        // reached by any enum value outside the listed cases.
        break;
    }
    return std::make_unique<OpenAICompatibleClient>(
        std::move(fetcher), configuration.baseURL.value_or(std::string(OpenAICompatibleClient::defaultBaseURL)),
        contact);
}

} // namespace quillbrae::LLMProviderFactory
