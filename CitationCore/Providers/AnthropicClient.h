#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/CitationLLMProviding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillbrae {

// Asks Anthropic's Messages API for citations, one structured-output request per document, and
// tests keys against the Models API. The key travels in "x-api-key".
class AnthropicClient final : public CitationLLMProviding {
public:
    static constexpr std::string_view defaultBaseAddress = "https://api.anthropic.com";
    static constexpr std::string_view apiVersion = "2023-06-01";
    static constexpr std::int64_t maxTokens = 1500;

    explicit AnthropicClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                             std::string baseAddress = std::string(defaultBaseAddress));

    const std::string& displayName() const override { return displayName_; }

    std::vector<LLMExtractionResult> extract(const std::vector<LLMExtractionInput>& inputs, const std::string& model,
                                             const std::string& apiKey, std::stop_token stopToken) const override;

    // Asks for the model's description; any 2xx answer accepts the key, whatever its body.
    void validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const override;

    std::string messagesEndpoint() const;
    std::string modelsEndpoint() const;

private:
    LLMExtractionResult extractOne(const LLMExtractionInput& input, const std::string& model, const std::string& apiKey,
                                   std::stop_token stopToken) const;

    std::string displayName_ = "Anthropic";
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
