#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/CitationLLMProviding.h"
#include "Providers/LLMProviderConfiguration.h"

#include <memory>

namespace quillbrae::LLMProviderFactory {

// The client of the configured provider. Only an OpenAI-compatible server takes the configured
// base address (else OpenAICompatibleClient::defaultBaseURL); the hosted providers always use
// their own endpoints. The model is not part of the client: callers pass it to each call.
std::unique_ptr<CitationLLMProviding> makeClient(const LLMProviderConfiguration& configuration,
                                                 std::shared_ptr<const HTTPFetching> fetcher,
                                                 const CatalogContact& contact = {});

} // namespace quillbrae::LLMProviderFactory
