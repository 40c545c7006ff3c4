/*
 * Sends citation-extraction and key-check requests to the Responses endpoint and reads the answer
 * text back out. extract fans the inputs out through extractConcurrently to extractOne, which
 * builds a strict json_schema body, while validateKey builds the smallest body. Both go through
 * send, which adds the reasoning rule, builds a POST carrying the contact details and a bearer
 * Authorization header, and returns the raw reply body. extractOne decodes that body into the
 * local response structs, picks the text with replyText and passes it to DirectLLMCitationMapper
 * together with the document id.
 */
#include "Providers/OpenAIClient.h"

#include "Platform/Text.h"
#include "Providers/DirectLLMCitationMapper.h"
#include "Providers/DirectLLMPrompt.h"
#include "Providers/ExtractConcurrently.h"
#include "Providers/ProviderReply.h"
#include "Providers/ProviderRequest.h"

#include <utility>

namespace quillbrae {
namespace {

// Holds only the fields replyText needs, each one optional, so an absent key leaves an empty value
// instead of failing the decode.
struct OpenAIResponsesResponse {
    struct OutputItem {
        struct ContentBlock {
            std::optional<std::string> type;
            std::optional<std::string> text;

            static ContentBlock fromJSON(const JSONReader& reader)
            {
                return {reader.optional<std::string>("type"), reader.optional<std::string>("text")};
            }
        };

        std::optional<std::string> type;
        std::optional<std::vector<ContentBlock>> content;

        static OutputItem fromJSON(const JSONReader& reader)
        {
            return {reader.optional<std::string>("type"), reader.optional<std::vector<ContentBlock>>("content")};
        }
    };

    std::optional<std::vector<OutputItem>> output;
    std::optional<std::string> status;

    static OpenAIResponsesResponse fromJSON(const JSONReader& reader)
    {
        return {reader.optional<std::vector<OutputItem>>("output"), reader.optional<std::string>("status")};
    }
};

// The first "output_text" of the first "message" item of a completed reply. A refusal is another
// block type and is never read, so it ends as an unreadable reply.
std::string replyText(const OpenAIResponsesResponse& reply)
{
    // A missing status is accepted, but any present value other than exactly "completed" throws;
    // the comparison is case-sensitive, so "Completed" or "incomplete" both fail.
    if (reply.status && *reply.status != "completed")
        throw AcademicClientError::parseFailed();
    // A missing output array becomes empty, so the loop is skipped and the function ends at the
    // final throw.
    for (const auto& item : reply.output.value_or(std::vector<OpenAIResponsesResponse::OutputItem>{})) {
        // An absent type compares unequal to "message", so such items, like a leading "reasoning"
        // item, are skipped.
        if (item.type != "message")
            continue;
        for (const auto& block :
             item.content.value_or(std::vector<OpenAIResponsesResponse::OutputItem::ContentBlock>{})) {
            // An output_text block with no text is passed over, and later blocks of the same
            // message are still tried.
            if (block.type == "output_text" && block.text)
                return *block.text;
        }
        // Only the first message item is searched; a later message is never read, even if it holds
        // usable text.
        break;
    }
    throw AcademicClientError::parseFailed();
}

// The gpt-5.6 family reasons by default, which would spend the token budget before the answer.
void addReasoningRule(nlohmann::ordered_json& body, const std::string& model)
{
    // The prefix test runs on a lowercased copy: "GPT-5.6-TERRA" and "gpt-5.60-x" match, while
    // "gpt-5.5" and "gpt-5.7-mini" do not.
    if (lowercased(model).starts_with("gpt-5.6"))
        body["reasoning"] = {{"effort", "none"}};
}

} // namespace

OpenAIClient::OpenAIClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact, std::string baseAddress)
    : fetcher_(std::move(fetcher)), contact_(std::move(contact)), baseAddress_(std::move(baseAddress))
{
}

std::string OpenAIClient::responsesEndpoint() const
{
    return baseAddress_ + "/v1/responses";
}

std::vector<LLMExtractionResult> OpenAIClient::extract(const std::vector<LLMExtractionInput>& inputs,
                                                       const std::string& model, const std::string& apiKey,
                                                       std::stop_token stopToken) const
{
    // The lambda captures model, apiKey and stopToken by reference, so they must outlive every
    // call extractConcurrently makes with it.
    return extractConcurrently(
        inputs, [&](const LLMExtractionInput& input) { return extractOne(input, model, apiKey, stopToken); });
}

LLMExtractionResult OpenAIClient::extractOne(const LLMExtractionInput& input, const std::string& model,
                                             const std::string& apiKey, std::stop_token stopToken) const
{
    // A strict schema asks the model to answer with nothing but the citation JSON that
    // DirectLLMCitationMapper parses.
    nlohmann::ordered_json format = {
        {"type", "json_schema"},
        {"name", "citation"},
        {"schema", DirectLLMPrompt::jsonSchema()},
        {"strict", true},
    };
    // max_output_tokens comes from the header constant (1500); body is passed by value to send,
    // which may still add a reasoning field.
    nlohmann::ordered_json body = {
        {"model", model}, {"input", DirectLLMPrompt::userMessage(input)}, {"max_output_tokens", maxOutputTokens},
        {"store", false}, {"text", {{"format", std::move(format)}}},
    };
    const std::string reply = send(std::move(body), model, apiKey, std::move(stopToken));
    return DirectLLMCitationMapper::result(replyText(decodeProviderReply<OpenAIResponsesResponse>(reply)),
                                           input.documentId);
}

void OpenAIClient::validateKey(const std::string& key, const std::string& model, std::stop_token stopToken) const
{
    // Sixteen output tokens keep the check cheap.
    nlohmann::ordered_json body = {
        {"model", model},
        {"input", "Reply with OK."},
        {"max_output_tokens", 16},
        {"store", false},
    };
    // The reply is discarded, so only an error thrown by the fetcher, such as an HTTP 401, rejects
    // the key.
    send(std::move(body), model, key, std::move(stopToken));
}

std::string OpenAIClient::send(nlohmann::ordered_json body, const std::string& model, const std::string& apiKey,
                               std::stop_token stopToken) const
{
    // This must run before ProviderRequest::post serializes the body, or the field would not be
    // sent.
    addReasoningRule(body, model);
    HTTPRequest request = ProviderRequest::post(responsesEndpoint(), body, contact_);
    // The header is set even for an empty key, which goes out as "Bearer".
    request.setSecretHeader("Authorization", "Bearer " + apiKey);
    return fetcher_->data(request, std::move(stopToken));
}

} // namespace quillbrae
