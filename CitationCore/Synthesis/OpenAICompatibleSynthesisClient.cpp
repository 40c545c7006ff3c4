#include "Synthesis/OpenAICompatibleSynthesisClient.h"

#include "Platform/Cancellation.h"
#include "Platform/HTTPURL.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/LoopbackHost.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "Synthesis/EphemeralURLSessionFetcher.h"
#include "Synthesis/SynthesisEndpoint.h"
#include "Synthesis/SynthesisTransportError.h"
#include "Synthesis/SynthesisValidationError.h"

#include <chrono>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using Kind = SynthesisTransportError::Kind;

constexpr std::chrono::milliseconds kRequestTimeout = 120s;

struct Message {
    std::string role;
    std::string content;

    nlohmann::json toJSON() const { return {{"role", role}, {"content", content}}; }
};

struct ResponseFormat {
    std::string type;

    nlohmann::json toJSON() const { return {{"type", type}}; }
};

// Nothing else is sent: no temperature, token limit, stream flag or tools.
struct ChatRequest {
    std::string model;
    std::vector<Message> messages;
    ResponseFormat responseFormat;

    nlohmann::json toJSON() const
    {
        nlohmann::json json;
        json["model"] = model;
        json["messages"] = nlohmann::json::array();
        for (const auto& message : messages)
            json["messages"].push_back(message.toJSON());
        json["response_format"] = responseFormat.toJSON();
        return json;
    }
};

// Only the reply text is read; every other key of the server's reply is ignored.
struct ChatResponse {
    struct Choice {
        std::string content;

        static Choice fromJSON(const JSONReader& reader) { return {reader.required<ReplyMessage>("message").content}; }

        struct ReplyMessage {
            std::string content;

            static ReplyMessage fromJSON(const JSONReader& reader) { return {reader.required<std::string>("content")}; }
        };
    };

    std::vector<Choice> choices;

    static ChatResponse fromJSON(const JSONReader& reader) { return {reader.required<std::vector<Choice>>("choices")}; }
};

[[noreturn]] void fail(Kind kind)
{
    throw SynthesisTransportError(kind);
}

// The base URL with "/chat/completions" after its path, everything else as it stands.
std::string destination(std::string_view baseURL)
{
    const auto url = HTTPURL::parse(baseURL);
    if (!url)
        fail(Kind::invalidEndpoint);
    std::string_view basePath = url->path;
    basePath.remove_prefix(std::min(basePath.find_first_not_of('/'), basePath.size()));
    basePath.remove_suffix(basePath.size() - (basePath.find_last_not_of('/') + 1));
    std::string path = std::string(basePath) + "/chat/completions";
    if (!path.starts_with('/'))
        path.insert(0, "/");
    auto destination = HTTPURL::replacingPath(baseURL, path);
    if (!destination)
        fail(Kind::invalidEndpoint);
    return std::move(*destination);
}

// Sorted keys, compact, "/" unescaped, non-ASCII as UTF-8: the same bytes for the same inputs.
std::string body(const EvidenceSynthesisRequest& request, std::string_view model)
{
    const ChatRequest chat{
        std::string(model),
        {{"system", std::string(OpenAICompatibleSynthesisClient::systemInstruction)},
         {"user", encodeCanonicalJSON(request.toJSON())}},
        {"json_object"},
    };
    return encodeCanonicalJSON(chat.toJSON());
}

std::string consentHash(std::string_view provider, std::string_view model, std::string_view destination,
                        std::string_view body)
{
    SHA256Hasher hasher;
    for (const auto line : {provider, model, destination}) {
        hasher.update(line);
        hasher.update("\n");
    }
    hasher.update(body);
    return hasher.finish();
}

// Scheme, host (both without regard to letter case) and port; an explicit default port does not
// match an absent one.
bool sameOrigin(std::string_view finalURL, std::string_view destination)
{
    const auto from = HTTPURL::parse(finalURL);
    const auto to = HTTPURL::parse(destination);
    return from && to && from->scheme == to->scheme && lowercased(from->host) == lowercased(to->host)
        && from->port == to->port;
}

std::string replyContent(const std::string& body)
{
    std::vector<ChatResponse::Choice> choices;
    try {
        const nlohmann::json reply = parseJSON(body);
        choices = ChatResponse::fromJSON(JSONReader(reply)).choices;
    } catch (const JSONReadError&) {
        fail(Kind::malformedResponse);
    }
    if (choices.empty())
        fail(Kind::malformedResponse);
    return std::move(choices.front().content);
}

// The content must be exactly a synthesis result: every key set exact, every value of its type and
// the contract version 1.
EvidenceSynthesisResult decodedResult(const std::string& content)
{
    try {
        const nlohmann::json json = parseJSON(content);
        return EvidenceSynthesisResult::fromJSON(JSONReader(json));
    } catch (const JSONReadError&) {
        fail(Kind::malformedResponse);
    } catch (const SynthesisValidationError&) {
        fail(Kind::malformedResponse);
    }
}

} // namespace

OpenAICompatibleSynthesisClient::OpenAICompatibleSynthesisClient(std::string baseURL, std::int64_t responseByteLimit)
    : OpenAICompatibleSynthesisClient(
        std::static_pointer_cast<const SynthesisHTTPTransport>(std::make_shared<const EphemeralURLSessionFetcher>()),
        std::move(baseURL), responseByteLimit)
{
}

OpenAICompatibleSynthesisClient::OpenAICompatibleSynthesisClient(
    std::shared_ptr<const SynthesisHTTPTransport> transport, std::string baseURL, std::int64_t responseByteLimit)
    : loader_([transport = std::move(transport)](const HTTPRequest& request, std::int64_t byteLimit,
                                                 std::stop_token stopToken) {
          return transport->data(request, byteLimit, std::move(stopToken));
      }),
      baseURL_(std::move(baseURL)), responseByteLimit_(responseByteLimit)
{
}

OpenAICompatibleSynthesisClient::OpenAICompatibleSynthesisClient(std::shared_ptr<const HTTPFetching> fetcher,
                                                                 std::string baseURL, std::int64_t responseByteLimit)
    : loader_([fetcher = std::move(fetcher)](const HTTPRequest& request, std::int64_t, std::stop_token stopToken) {
          return SynthesisHTTPResponse{fetcher->data(request, std::move(stopToken)), request.url};
      }),
      baseURL_(std::move(baseURL)), responseByteLimit_(responseByteLimit)
{
}

SynthesisOutboundDisclosure OpenAICompatibleSynthesisClient::disclosure(const EvidenceSynthesisRequest& request,
                                                                        std::string_view provider,
                                                                        std::string_view model,
                                                                        std::string_view baseURL, bool hostedAuthorized)
{
    (void)SynthesisEndpoint(std::string(baseURL), hostedAuthorized);
    std::string url = destination(baseURL);
    std::string bytes = body(request, model);
    std::string hash = consentHash(provider, model, url, bytes);
    return {std::string(provider), std::string(model), std::move(url), std::string(systemInstruction), request,
            std::move(bytes),      std::move(hash)};
}

EvidenceSynthesisResult OpenAICompatibleSynthesisClient::synthesize(const EvidenceSynthesisRequest& request,
                                                                    std::string_view model, std::string_view apiKey,
                                                                    bool hostedAuthorized,
                                                                    std::stop_token stopToken) const
{
    const SynthesisEndpoint endpoint(baseURL_, hostedAuthorized);
    if (!endpoint.isLocal() && trimmedWhitespaceAndNewlines(apiKey).empty())
        fail(Kind::hostedKeyRequired);
    // The endpoint rule has parsed the base URL.
    const std::string host = HTTPURL::parse(baseURL_)->host;
    const SynthesisOutboundDisclosure outbound = disclosure(request, host, model, baseURL_, hostedAuthorized);

    HTTPRequest http(outbound.destination, "POST");
    http.timeout = kRequestTimeout;
    http.body = outbound.body;
    // Evidence goes only where the user agreed to send it, whatever the loader.
    http.redirectPolicy = RedirectPolicy::refuse;
    http.setHeader("Content-Type", "application/json");
    // The HTTP layer sends a key only over https or to a loopback address.
    if (!apiKey.empty())
        http.setSecretHeader("Authorization", "Bearer " + std::string(apiKey));

    throwIfCancelled(stopToken);
    SynthesisHTTPResponse response;
    try {
        response = loader_(http, responseByteLimit_, stopToken);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // A transfer torn down by the stop request is a cancellation, not a network failure.
        throwIfCancelled(stopToken);
        throw;
    }

    throwIfCancelled(stopToken);
    if (!sameOrigin(response.finalURL, outbound.destination))
        fail(Kind::responseOriginMismatch);
    if (std::cmp_greater(response.data.size(), responseByteLimit_))
        fail(Kind::responseTooLarge);
    // The reply text is decoded from the body and so is never longer than the body just checked.
    EvidenceSynthesisResult result = decodedResult(replyContent(response.data));
    // The reply's model is not compared with the requested name: nothing sent tells the model the
    // name it runs under, so an honest reply could not match. The result names the model asked for
    // and the host it was asked of.
    if (result.provider.empty())
        fail(Kind::malformedResponse);
    result.provider = host;
    result.model = std::string(model);
    result.validate(request.evidence(), request.scopeHash());
    return result;
}

bool OpenAICompatibleSynthesisClient::isLocalHost(std::string_view host)
{
    return isLocalNetworkHost(host);
}

} // namespace quillbrae
