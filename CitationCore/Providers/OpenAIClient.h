/*
 * Declares the OpenAI Responses provider that plugs into CitationLLMProviding, with its default
 * address, its output-token cap and the private helpers extractOne and send that every request
 * passes through.
 */
#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/CitationLLMProviding.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillbrae {

// Asks OpenAI's Responses API for citations, one strict-schema request per document; the key is a
// bearer token.
class OpenAIClient final : public CitationLLMProviding {
public:
    static constexpr std::string_view defaultBaseAddress = "https://api.openai.com";
    // Used only for extraction requests; validateKey sends 16 instead.
    static constexpr std::int64_t maxOutputTokens = 1500;

    // Contact defaults to empty and the base address to the public API; tests pass a loopback
    // server's base URL instead.
    explicit OpenAIClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                          std::string baseAddress = std::string(defaultBaseAddress));

    const std::string& displayName() const override { return displayName_; }

    std::vector<LLMExtractionResult> extract(const std::vector<LLMExtractionInput>& inputs, const std::string& model,
                                             const std::string& apiKey, std::stop_token stopToken) const override;

    // Sends the smallest possible request; any 2xx answer accepts the key, whatever its body.
    void validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const override;

    // Rebuilt from baseAddress_ on each call.
    std::string responsesEndpoint() const;

private:
    LLMExtractionResult extractOne(const LLMExtractionInput& input, const std::string& model, const std::string& apiKey,
                                   std::stop_token stopToken) const;
    std::string send(nlohmann::ordered_json body, const std::string& model, const std::string& apiKey,
                     std::stop_token stopToken) const;

    // A fixed name, returned by reference from displayName.
    std::string displayName_ = "OpenAI";
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
