/*
 * Talks to Gemini's REST API. Extraction sends one generateContent POST per document through
 * extractConcurrently, with the shared prompt and schema; the reply is decoded, the text of the
 * first candidate is joined, and the result goes to DirectLLMCitationMapper. Key validation GETs
 * the model's description and accepts the key only when generateContent is listed. Every field in
 * the reply types is optional, so a missing field becomes a check in replyText instead of a
 * decoding error.
 */
#include "Providers/GeminiClient.h"

#include "Platform/PercentEncoding.h"
#include "Platform/Text.h"
#include "Platform/URLBuilder.h"
#include "Providers/DirectLLMCitationMapper.h"
#include "Providers/DirectLLMPrompt.h"
#include "Providers/ExtractConcurrently.h"
#include "Providers/ProviderReply.h"
#include "Providers/ProviderRequest.h"

#include <algorithm>
#include <utility>

namespace quillbrae {
namespace {

// The parts of a generateContent reply that are read. Every field is optional, so a missing key
// still decodes.
struct GeminiGenerateContentResponse {
    struct Part {
        std::optional<std::string> text;

        static Part fromJSON(const JSONReader& reader) { return {reader.optional<std::string>("text")}; }
    };

    struct Content {
        std::optional<std::vector<Part>> parts;

        static Content fromJSON(const JSONReader& reader) { return {reader.optional<std::vector<Part>>("parts")}; }
    };

    struct Candidate {
        std::optional<Content> content;
        std::optional<std::string> finishReason;

        static Candidate fromJSON(const JSONReader& reader)
        {
            return {reader.optional<Content>("content"), reader.optional<std::string>("finishReason")};
        }
    };

    std::optional<std::vector<Candidate>> candidates;

    static GeminiGenerateContentResponse fromJSON(const JSONReader& reader)
    {
        return {reader.optional<std::vector<Candidate>>("candidates")};
    }
};

struct GeminiModelResponse {
    std::optional<std::vector<std::string>> supportedGenerationMethods;

    static GeminiModelResponse fromJSON(const JSONReader& reader)
    {
        return {reader.optional<std::vector<std::string>>("supportedGenerationMethods")};
    }
};

// The text parts of the first candidate, joined, when it finished normally.
std::string replyText(const GeminiGenerateContentResponse& reply)
{
    // A reply without candidates, such as one that carries only prompt feedback, fails as
    // parseFailed.
    if (!reply.candidates || reply.candidates->empty())
        throw AcademicClientError::parseFailed();
    const auto& candidate = reply.candidates->front();
    // An absent finish reason is accepted; any reason other than "STOP", such as "MAX_TOKENS" or
    // "SAFETY", is rejected.
    if (candidate.finishReason && *candidate.finishReason != "STOP")
        throw AcademicClientError::parseFailed();
    std::string text;
    // Text split over several parts is joined in order, and parts without text add nothing.
    if (candidate.content && candidate.content->parts) {
        for (const auto& part : *candidate.content->parts)
            text += part.text.value_or("");
    }
    // Only the first candidate is read, so if it has no text the call fails even when a later
    // candidate has text.
    if (text.empty())
        throw AcademicClientError::parseFailed();
    return text;
}

// "models/gemini-x" and " gemini-x " both name the model gemini-x.
std::string normalizedModel(const std::string& model)
{
    // Whitespace is trimmed before the prefix check, so "  models/x" also loses its prefix. The
    // name is then percent-encoded for use in a path, so "my model" becomes "my%20model".
    std::string name = trimmedWhitespaceAndNewlines(model);
    constexpr std::string_view kPrefix = "models/";
    if (name.starts_with(kPrefix))
        name.erase(0, kPrefix.size());
    return percentEncodedPath(name);
}

} // namespace

GeminiClient::GeminiClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact, std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::string GeminiClient::baseURL() const
{
    // "/v1beta" is appended as is; a base address ending in "/" would give a double slash.
    return baseAddress_ + "/v1beta";
}

std::optional<std::string> GeminiClient::modelURL(const std::string& model, std::string_view method) const
{
    // The method is appended straight after the model name: ":generateContent" for extraction and
    // empty for the description. A base address that URLBuilder cannot turn into a URL gives
    // nullopt.
    return URLBuilder::url(baseURL(), "/models/" + normalizedModel(model) + std::string(method));
}

std::vector<LLMExtractionResult> GeminiClient::extract(const std::vector<LLMExtractionInput>& inputs,
                                                       const std::string& model, const std::string& apiKey,
                                                       std::stop_token stopToken) const
{
    // The callback captures the model, key and stop token by reference; these outlive every call
    // because extractConcurrently returns only after all inputs have ended.
    return extractConcurrently(
        inputs, [&](const LLMExtractionInput& input) { return extractOne(input, model, apiKey, stopToken); });
}

LLMExtractionResult GeminiClient::extractOne(const LLMExtractionInput& input, const std::string& model,
                                             const std::string& apiKey, std::stop_token stopToken) const
{
    // When no URL can be built, the call fails as notFound without sending anything.
    auto url = modelURL(model, ":generateContent");
    if (!url)
        throw AcademicClientError::notFound();
    // Asks for JSON that follows the citation schema, with output capped at maxOutputTokens.
    nlohmann::ordered_json generationConfig = {
        {"responseFormat", {{"text", {{"mimeType", "application/json"}, {"schema", DirectLLMPrompt::jsonSchema()}}}}},
        {"maxOutputTokens", maxOutputTokens},
    };
    // A single user turn holding the prompt, with "store" set to false.
    const nlohmann::ordered_json body = {
        {"contents",
         nlohmann::ordered_json::array(
             {{{"parts", nlohmann::ordered_json::array({{{"text", DirectLLMPrompt::userMessage(input)}}})}}})},
        {"store", false},
        {"generationConfig", std::move(generationConfig)},
    };
    HTTPRequest request = ProviderRequest::post(std::move(*url), body, contact_);
    request.setSecretHeader("x-goog-api-key", apiKey);
    const std::string reply = fetcher_->data(request, std::move(stopToken));
    // Decoding, then candidate checks, then citation mapping; a failure at any step ends this
    // input with that step's error.
    return DirectLLMCitationMapper::result(replyText(decodeProviderReply<GeminiGenerateContentResponse>(reply)),
                                           input.documentId);
}

void GeminiClient::validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const
{
    // An empty method gives the model's description address.
    auto url = modelURL(model, "");
    if (!url)
        throw AcademicClientError::notFound();
    HTTPRequest request = ProviderRequest::get(std::move(*url), contact_);
    request.setSecretHeader("x-goog-api-key", key);
    const std::string reply = fetcher_->data(request, std::move(stopToken));
    GeminiModelResponse description;
    // Only decoding errors are turned into notFound, so a reply that is not JSON reads as a
    // missing model. HTTP errors from the fetch above are thrown unchanged.
    try {
        description = decodeProviderReply<GeminiModelResponse>(reply);
    } catch (const AcademicClientError&) {
        throw AcademicClientError::notFound();
    }
    const auto& methods = description.supportedGenerationMethods;
    // Both an absent method list and a list without "generateContent" reject the key.
    if (!methods || std::ranges::find(*methods, "generateContent") == methods->end())
        throw AcademicClientError::notFound();
}

} // namespace quillbrae
