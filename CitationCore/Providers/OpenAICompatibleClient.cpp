/*
 * Talks to servers offering the OpenAI-style chat completions and model-list endpoints, for
 * citation extraction, image captions, structured image descriptions and key checks. Every request
 * is built by request, which joins the path onto baseURL_, shortens the timeout for loopback hosts
 * and adds a bearer header only when a key is given; postCompletion turns that request into a JSON
 * POST. Extraction and describe first ask for a strict json_schema response and, only on an HTTP
 * 400, retry with json_object plus the schema written into the prompt. Each completion answer goes
 * through replyText, which accepts only a first choice that finished with "stop".
 */
#include "Providers/OpenAICompatibleClient.h"

#include "Platform/Base64.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/HTTPURL.h"
#include "Platform/JSONWriter.h"
#include "Platform/LoopbackHost.h"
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

// Every field is optional, so a missing key only empties the value, and replyText decides what
// counts as unreadable.
struct ChatCompletionsResponse {
    struct Choice {
        struct Message {
            std::optional<std::string> content;

            static Message fromJSON(const JSONReader& reader) { return {reader.optional<std::string>("content")}; }
        };

        std::optional<Message> message;
        std::optional<std::string> finishReason;

        static Choice fromJSON(const JSONReader& reader)
        {
            return {reader.optional<Message>("message"), reader.optional<std::string>("finish_reason")};
        }
    };

    std::optional<std::vector<Choice>> choices;

    static ChatCompletionsResponse fromJSON(const JSONReader& reader)
    {
        return {reader.optional<std::vector<Choice>>("choices")};
    }
};

// Unlike the completion reply, these keys are required, so a list missing "data" or an "id" fails
// to decode, which validateKey reports as notFound.
struct ModelListResponse {
    struct Model {
        std::string id;

        static Model fromJSON(const JSONReader& reader) { return {reader.required<std::string>("id")}; }
    };

    std::vector<Model> data;

    static ModelListResponse fromJSON(const JSONReader& reader)
    {
        return {reader.required<std::vector<Model>>("data")};
    }
};

// The content of the first choice when it finished with "stop"; a reply cut off at the token
// limit is never read, even when its text happens to be complete.
std::string replyText(std::string_view body)
{
    const auto reply = decodeProviderReply<ChatCompletionsResponse>(body);
    // Both a missing and an empty choices array are unreadable.
    if (!reply.choices || reply.choices->empty())
        throw AcademicClientError::parseFailed();
    const auto& choice = reply.choices->front();
    // An absent finish_reason compares unequal to "stop", so it fails the same way as "length".
    if (choice.finishReason != "stop" || !choice.message || !choice.message->content)
        throw AcademicClientError::parseFailed();
    return *choice.message->content;
}

nlohmann::ordered_json userMessage(nlohmann::ordered_json content)
{
    return {{"role", "user"}, {"content", std::move(content)}};
}

nlohmann::ordered_json imageMessage(std::string_view imageData, std::string_view mediaType, const std::string& prompt)
{
    // A mediaType of "image/png" gives "data:image/png;base64," followed by the encoded bytes.
    const std::string dataURL = "data:" + std::string(mediaType) + ";base64," + base64Encoded(imageData);
    return userMessage(nlohmann::ordered_json::array({
        {{"type", "text"}, {"text", prompt}},
        {{"type", "image_url"}, {"image_url", {{"url", dataURL}}}},
    }));
}

nlohmann::ordered_json jsonSchemaFormat(std::string_view name, nlohmann::ordered_json schema)
{
    // Chat completions nest name, strict and schema under "json_schema".
    return {{"type", "json_schema"},
            {"json_schema", {{"name", name}, {"strict", true}, {"schema", std::move(schema)}}}};
}

const nlohmann::ordered_json& jsonObjectFormat()
{
    // Built once on first use and shared by every plain-JSON request.
    static const nlohmann::ordered_json format = {{"type", "json_object"}};
    return format;
}

bool isBadRequest(const AcademicClientError& error)
{
    // Only an exact 400 triggers the plain-JSON retry; every other status is rethrown.
    return error == AcademicClientError::httpStatus(400);
}

} // namespace

OpenAICompatibleClient::OpenAICompatibleClient(std::shared_ptr<const HTTPFetching> fetcher, std::string baseURL,
                                               CatalogContact contact)
    : fetcher_(std::move(fetcher)), baseURL_(std::move(baseURL)), contact_(std::move(contact))
{
}

std::string OpenAICompatibleClient::requestURL(std::string_view component) const
{
    // The component is prefixed with "/", so "models" becomes "/models" relative to baseURL_; a
    // URL that cannot be built is reported as an invalid request.
    auto url = URLBuilder::url(baseURL_, "/" + std::string(component));
    if (!url)
        throw HTTPTransportError(HTTPTransportError::Kind::invalidRequest);
    return std::move(*url);
}

HTTPRequest OpenAICompatibleClient::request(std::string_view component, const std::string& apiKey) const
{
    std::string url = requestURL(component);
    const bool loopback = isLoopbackHost(HTTPURL::parse(url)->host);
    // ProviderRequest::get starts every request as a GET; postCompletion changes the method
    // afterwards.
    HTTPRequest request = ProviderRequest::get(std::move(url), contact_);
    if (loopback)
        request.timeout = loopbackTimeout;
    // With an empty key no Authorization header is sent at all.
    if (!apiKey.empty())
        request.setSecretHeader("Authorization", "Bearer " + apiKey);
    return request;
}

std::string OpenAICompatibleClient::postCompletion(const nlohmann::ordered_json& body, const std::string& apiKey,
                                                   std::stop_token stopToken) const
{
    HTTPRequest completion = request("chat/completions", apiKey);
    completion.method = "POST";
    completion.body = encodeJSON(body);
    return fetcher_->data(completion, std::move(stopToken));
}

std::vector<LLMExtractionResult> OpenAICompatibleClient::extract(const std::vector<LLMExtractionInput>& inputs,
                                                                 const std::string& model, const std::string& apiKey,
                                                                 std::stop_token stopToken) const
{
    return extractConcurrently(inputs, [&](const LLMExtractionInput& input) {
        try {
            // stopToken is copied rather than moved because the plain-JSON retry below still needs
            // it.
            return extractOne(input, model, apiKey, ResponseMode::structured, stopToken);
        } catch (const AcademicClientError& error) {
            // Many servers accept no JSON schema; they are asked for plain JSON instead.
            if (!isBadRequest(error))
                throw;
        }
        // Reached only after the structured attempt failed with a 400.
        return extractOne(input, model, apiKey, ResponseMode::plainJSON, stopToken);
    });
}

LLMExtractionResult OpenAICompatibleClient::extractOne(const LLMExtractionInput& input, const std::string& model,
                                                       const std::string& apiKey, ResponseMode mode,
                                                       std::stop_token stopToken) const
{
    std::string prompt = DirectLLMPrompt::userMessage(input);
    if (mode == ResponseMode::plainJSON)
        prompt += "\n\n" + std::string(DirectLLMPrompt::schemaInstructions);
    const nlohmann::ordered_json body = {
        {"model", model},
        {"messages", nlohmann::ordered_json::array({userMessage(std::move(prompt))})},
        {"response_format",
         mode == ResponseMode::structured ? jsonSchemaFormat("citation", DirectLLMPrompt::jsonSchema())
                                          : jsonObjectFormat()},
        {"max_tokens", maxTokens},
    };
    return DirectLLMCitationMapper::result(replyText(postCompletion(body, apiKey, std::move(stopToken))),
                                           input.documentId);
}

void OpenAICompatibleClient::validateKey(const std::string& key, const std::string& model,
                                         std::stop_token stopToken) const
{
    std::string list;
    try {
        // stopToken is copied because the ping fallback may still need it.
        list = fetcher_->data(request("models", key), stopToken);
    } catch (const AcademicClientError& error) {
        // Only a 404 counts as "no model list"; any other failure, such as a 401, is passed on.
        if (error != AcademicClientError::httpStatus(404))
            throw;
        // No model list on this server: a one-token completion shows that key and model work.
        const nlohmann::ordered_json ping = {
            {"model", model},
            {"messages", nlohmann::ordered_json::array({userMessage("ping")})},
            {"max_tokens", 1},
        };
        // The ping reply is discarded, so success means only that the server accepted the key and
        // model.
        postCompletion(ping, key, std::move(stopToken));
        return;
    }
    ModelListResponse models;
    try {
        // A list that cannot be decoded is reported as notFound, not as a parse failure.
        models = decodeProviderReply<ModelListResponse>(list);
    } catch (const AcademicClientError&) {
        throw AcademicClientError::notFound();
    }
    // Needs an exact, case-sensitive id match; a list without the model throws notFound.
    if (std::ranges::none_of(models.data, [&](const ModelListResponse::Model& entry) { return entry.id == model; }))
        throw AcademicClientError::notFound();
}

std::string OpenAICompatibleClient::caption(std::string_view imageData, std::string_view mediaType,
                                            const std::string& model, const std::string& prompt,
                                            const std::string& apiKey, std::stop_token stopToken) const
{
    const nlohmann::ordered_json body = {
        {"model", model},
        {"messages", nlohmann::ordered_json::array({imageMessage(imageData, mediaType, prompt)})},
        {"max_tokens", maxTokens},
    };
    // Sends no response_format, so the free text is only trimmed of surrounding whitespace and
    // newlines.
    return trimmedWhitespaceAndNewlines(replyText(postCompletion(body, apiKey, std::move(stopToken))));
}

std::string OpenAICompatibleClient::describe(std::string_view imageData, std::string_view mediaType,
                                             const std::string& model, const nlohmann::ordered_json& schema,
                                             const std::string& prompt, const std::string& apiKey,
                                             std::stop_token stopToken) const
{
    // Builds the request for either attempt; only the prompt text and the response format differ
    // between the two.
    const auto body = [&](const std::string& text, nlohmann::ordered_json format) {
        return nlohmann::ordered_json{
            {"model", model},
            {"messages", nlohmann::ordered_json::array({imageMessage(imageData, mediaType, text)})},
            {"response_format", std::move(format)},
            {"max_tokens", maxTokens},
        };
    };
    try {
        // stopToken is copied here as well, so the plain retry can still honour it.
        return replyText(
            postCompletion(body(prompt, jsonSchemaFormat("image_description", schema)), apiKey, stopToken));
    } catch (const AcademicClientError& error) {
        if (!isBadRequest(error))
            throw;
    }
    // The structured attempt already wrote the schema, so writing it into the prompt cannot fail.
    const std::string plainPrompt =
        prompt + "\n\nReturn a JSON object matching this schema exactly:\n" + encodeJSON(schema);
    return replyText(postCompletion(body(plainPrompt, jsonObjectFormat()), apiKey, std::move(stopToken)));
}

} // namespace quillbrae
