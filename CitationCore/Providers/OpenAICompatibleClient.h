#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/CitationLLMProviding.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillbrae {

// Asks any server of OpenAI's chat-completions dialect (a local model server, or a hosted one at a
// base address the user gives) for citations. The key is optional: an empty one sends no
// "Authorization" header. A non-empty key goes only over https or to a loopback host (the fetcher
// refuses anything else with HTTPTransportError::Kind::secretNotProtected) and never follows a
// redirect. Loopback servers get ten times the usual time-out, since local models answer slowly.
class OpenAICompatibleClient final : public CitationLLMProviding {
public:
    static constexpr std::string_view defaultBaseURL = "http://localhost:11434/v1";
    static constexpr std::int64_t maxTokens = 1500;
    static constexpr std::chrono::seconds timeout{60};
    static constexpr std::chrono::seconds loopbackTimeout{600};

    OpenAICompatibleClient(std::shared_ptr<const HTTPFetching> fetcher, std::string baseURL,
                           CatalogContact contact = {});

    const std::string& displayName() const override { return displayName_; }
    const std::string& baseURL() const { return baseURL_; }

    // A document the server refuses with HTTP 400 in structured mode is asked once more for a
    // plain JSON object, with the schema described in words.
    std::vector<LLMExtractionResult> extract(const std::vector<LLMExtractionInput>& inputs, const std::string& model,
                                             const std::string& apiKey, std::stop_token stopToken) const override;

    // The model must be in the server's model list, compared exactly (else
    // AcademicClientError::notFound); a server without a model list (404) is asked for a
    // one-token completion instead.
    void validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const override;

    // The model's caption of an image, trimmed.
    std::string caption(std::string_view imageData, std::string_view mediaType, const std::string& model,
                        const std::string& prompt, const std::string& apiKey, std::stop_token stopToken) const;

    // The model's JSON description of an image under the caller's schema, as the reply's bytes;
    // checking them against the schema is the caller's business.
    std::string describe(std::string_view imageData, std::string_view mediaType, const std::string& model,
                         const nlohmann::ordered_json& schema, const std::string& prompt, const std::string& apiKey,
                         std::stop_token stopToken) const;

    // The address of a request under the base URL, with exactly one "/" before the component.
    // Throws HTTPTransportError::Kind::invalidRequest when the base URL is no http or https URL.
    std::string requestURL(std::string_view component) const;

private:
    enum class ResponseMode { structured, plainJSON };

    LLMExtractionResult extractOne(const LLMExtractionInput& input, const std::string& model, const std::string& apiKey,
                                   ResponseMode mode, std::stop_token stopToken) const;
    HTTPRequest request(std::string_view component, const std::string& apiKey) const;
    std::string postCompletion(const nlohmann::ordered_json& body, const std::string& apiKey,
                               std::stop_token stopToken) const;

    std::string displayName_ = "OpenAI-compatible server";
    std::shared_ptr<const HTTPFetching> fetcher_;
    std::string baseURL_;
    CatalogContact contact_;
};

} // namespace quillbrae
