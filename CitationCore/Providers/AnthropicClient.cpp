#include "Providers/AnthropicClient.h"

#include "Platform/PercentEncoding.h"
#include "Platform/Text.h"
#include "Providers/DirectLLMCitationMapper.h"
#include "Providers/DirectLLMPrompt.h"
#include "Providers/ExtractConcurrently.h"
#include "Providers/ProviderReply.h"
#include "Providers/ProviderRequest.h"

#include <utility>

namespace quillbrae {
namespace {

struct AnthropicMessageResponse {
    struct ContentBlock {
        std::optional<std::string> type;
        std::optional<std::string> text;

        static ContentBlock fromJSON(const JSONReader& reader)
        {
            return {reader.optional<std::string>("type"), reader.optional<std::string>("text")};
        }
    };

    std::optional<std::vector<ContentBlock>> content;
    std::optional<std::string> stopReason;

    static AnthropicMessageResponse fromJSON(const JSONReader& reader)
    {
        return {reader.optional<std::vector<ContentBlock>>("content"), reader.optional<std::string>("stop_reason")};
    }
};

// The text of the first text block of a finished reply; anything else is unreadable.
std::string replyText(const AnthropicMessageResponse& reply)
{
    if (reply.stopReason && *reply.stopReason != "end_turn")
        throw AcademicClientError::parseFailed();
    for (const auto& block : reply.content.value_or(std::vector<AnthropicMessageResponse::ContentBlock>{})) {
        if (block.type == "text" && block.text)
            return *block.text;
    }
    throw AcademicClientError::parseFailed();
}

void authorize(HTTPRequest& request, const std::string& apiKey)
{
    request.setSecretHeader("x-api-key", apiKey);
    request.setHeader("anthropic-version", std::string(AnthropicClient::apiVersion));
}

} // namespace

AnthropicClient::AnthropicClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact,
                                 std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::string AnthropicClient::messagesEndpoint() const
{
    return baseAddress_ + "/v1/messages";
}

std::string AnthropicClient::modelsEndpoint() const
{
    return baseAddress_ + "/v1/models";
}

std::vector<LLMExtractionResult> AnthropicClient::extract(const std::vector<LLMExtractionInput>& inputs,
                                                          const std::string& model, const std::string& apiKey,
                                                          std::stop_token stopToken) const
{
    return extractConcurrently(
        inputs, [&](const LLMExtractionInput& input) { return extractOne(input, model, apiKey, stopToken); });
}

LLMExtractionResult AnthropicClient::extractOne(const LLMExtractionInput& input, const std::string& model,
                                                const std::string& apiKey, std::stop_token stopToken) const
{
    nlohmann::ordered_json body = {
        {"model", model},
        {"max_tokens", maxTokens},
        {"messages",
         nlohmann::ordered_json::array({{{"role", "user"}, {"content", DirectLLMPrompt::userMessage(input)}}})},
        {"output_config", {{"format", {{"type", "json_schema"}, {"schema", DirectLLMPrompt::jsonSchema()}}}}},
    };
    // This model thinks by default, which would spend the token budget before the answer.
    if (lowercased(model) == "claude-sonnet-5")
        body["thinking"] = {{"type", "disabled"}};
    HTTPRequest request = ProviderRequest::post(messagesEndpoint(), body, contact_);
    authorize(request, apiKey);
    const std::string reply = fetcher_->data(request, std::move(stopToken));
    return DirectLLMCitationMapper::result(replyText(decodeProviderReply<AnthropicMessageResponse>(reply)),
                                           input.documentId);
}

void AnthropicClient::validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const
{
    HTTPRequest request = ProviderRequest::get(modelsEndpoint() + "/" + percentEncodedPath(model), contact_);
    authorize(request, key);
    fetcher_->data(request, std::move(stopToken));
}

} // namespace quillbrae
