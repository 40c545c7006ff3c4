#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/CitationLLMProviding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrae {

// Asks Gemini's generateContent method for citations, one JSON-schema request per document, and
// tests keys by the model's description. The key travels in "x-goog-api-key", never in the URL.
class GeminiClient final : public CitationLLMProviding {
public:
    static constexpr std::string_view defaultBaseAddress = "https://generativelanguage.googleapis.com";
    static constexpr std::int64_t maxOutputTokens = 1500;

    explicit GeminiClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                          std::string baseAddress = std::string(defaultBaseAddress));

    const std::string& displayName() const override { return displayName_; }

    std::vector<LLMExtractionResult> extract(const std::vector<LLMExtractionInput>& inputs, const std::string& model,
                                             const std::string& apiKey, std::stop_token stopToken) const override;

    // Accepts the key only when the model's description lists "generateContent"; otherwise
    // AcademicClientError::notFound.
    void validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const override;

    // The API root, "/v1beta" under the base address, without a trailing slash.
    std::string baseURL() const;

private:
    LLMExtractionResult extractOne(const LLMExtractionInput& input, const std::string& model, const std::string& apiKey,
                                   std::stop_token stopToken) const;
    // The model's address under baseURL(), with `method` appended; absent when no URL results.
    std::optional<std::string> modelURL(const std::string& model, std::string_view method) const;

    std::string displayName_ = "Google Gemini";
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
