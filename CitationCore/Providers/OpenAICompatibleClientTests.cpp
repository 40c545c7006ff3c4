/*
 * Tests the client against a loopback HTTP server that records every request and answers each
 * route with a canned reply or a handler that picks one. They check the exact body and headers of
 * each call, the single plain-JSON retry after a structured-mode 400, which replies count as a
 * citation, the model-list key test and its ping fallback, URL joining, loopback time-outs, key
 * protection, refused redirects, and the image caption and describe calls. Each test uses a fresh
 * server and client.
 */
#include "Providers/OpenAICompatibleClient.h"

#include "Platform/Base64.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/URLSessionFetcher.h"
#include "ProviderTestSupport.h"
#include "Providers/DirectLLMPrompt.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;

// Builds a chat-completions reply with one choice. Passing nullptr leaves out "finish_reason",
// which the client reads as a failure, as the cases below show.
std::string completion(const std::string& content, const char* finishReason = "stop")
{
    nlohmann::json choice = {{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}};
    if (finishReason != nullptr)
        choice["finish_reason"] = finishReason;
    return nlohmann::json{{"choices", {choice}}}.dump();
}

class OpenAICompatibleClientTest : public ::testing::Test {
protected:
    // Declared before the client because members are built in declaration order, and the client's
    // base URL comes from server.baseURL().
    LoopbackHTTPServer server;
    OpenAICompatibleClient client{std::make_shared<URLSessionFetcher>(), server.baseURL() + "/v1",
                                  testing::providerTestContact()};
};

TEST_F(OpenAICompatibleClientTest, ExtractionSendsOneStructuredChatCompletion)
{
    server.serve("POST", "/v1/chat/completions", CannedReply{.body = completion(testing::citationJSON("Found"))});
    const auto input = testing::providerTestInput("doc");

    const auto results = client.extract({input}, "llama3.1", "sk-local", {});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].citation);
    EXPECT_EQ(results[0].citation->title, "Found");

    const RecordedRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/chat/completions");
    // The header names must match the set exactly, so a header added to requests shows up here.
    // Accept and Content-Type are sent as well as Authorization.
    EXPECT_EQ(
        request.headerNames(),
        (std::set<std::string>{"Accept", "Authorization", "Content-Length", "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-local");
    EXPECT_EQ(request.header("User-Agent"), testing::kProviderUserAgent);
    // Both sides are JSON values, so the order of keys in the sent text does not matter, only its
    // content. "max_tokens" must be the class's maxTokens of 1500.
    EXPECT_EQ(
        testing::bodyJSON(request.body),
        (nlohmann::json{
            {"model", "llama3.1"},
            {"messages", {{{"role", "user"}, {"content", DirectLLMPrompt::userMessage(input)}}}},
            {"response_format",
             {{"type", "json_schema"},
              {"json_schema", {{"name", "citation"}, {"strict", true}, {"schema", DirectLLMPrompt::jsonSchema()}}}}},
            {"max_tokens", 1500},
        }));
}

TEST_F(OpenAICompatibleClientTest, EmptyKeySendsNoAuthorization)
{
    server.serve("POST", "/v1/chat/completions", CannedReply{.body = completion(testing::citationJSON("Found"))});
    client.extract({testing::providerTestInput("doc")}, "m", "", {});
    const RecordedRequest request = server.requests().at(0);
    // The set differs from the keyed request's only in the missing Authorization.
    EXPECT_EQ(request.headerNames(),
              (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent"}));
}

TEST_F(OpenAICompatibleClientTest, ARefusedSchemaIsRetriedOnceAsPlainJSON)
{
    const auto input = testing::providerTestInput("doc");
    // Only structured requests are refused, so the client gets a citation only if it retries in
    // plain mode.
    server.serve("POST", "/v1/chat/completions", [](const RecordedRequest& request) {
        if (testing::bodyJSON(request.body)["response_format"]["type"] == "json_schema")
            return CannedReply{.status = 400, .body = R"({"error":"response_format"})"};
        return CannedReply{.body = completion(testing::citationJSON("Plain"))};
    });
    EXPECT_EQ(testing::extractionOutcome(client), "Plain");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto plain = testing::bodyJSON(requests[1].body);
    EXPECT_EQ(plain["response_format"], (nlohmann::json{{"type", "json_object"}}));
    // In plain mode the schema goes into the prompt: the usual user message, a blank line, then
    // the schema instructions.
    EXPECT_EQ(plain["messages"][0]["content"],
              DirectLLMPrompt::userMessage(input) + "\n\n" + std::string(DirectLLMPrompt::schemaInstructions));
    EXPECT_EQ(plain["max_tokens"], 1500);

    // With both modes refused, the outcome is the 400 itself. Four requests in all: the two above,
    // then one structured and one plain for this document.
    server.serve("POST", "/v1/chat/completions", CannedReply{.status = 400});
    EXPECT_EQ(testing::extractionOutcome(client), "httpStatus(400)");
    EXPECT_EQ(server.requests().size(), 4u);

    // Only a 400 causes a retry; each of 422 and 500 costs exactly one request.
    for (const int status : {422, 500}) {
        const std::size_t before = server.requests().size();
        server.serve("POST", "/v1/chat/completions", CannedReply{.status = status});
        EXPECT_EQ(testing::extractionOutcome(client), "httpStatus(" + std::to_string(status) + ")");
        EXPECT_EQ(server.requests().size(), before + 1) << status;
    }
}

TEST_F(OpenAICompatibleClientTest, EveryDocumentStartsInStructuredMode)
{
    server.serve("POST", "/v1/chat/completions", [](const RecordedRequest& request) {
        const auto body = testing::bodyJSON(request.body);
        // The two documents are told apart by the file name that appears in the prompt.
        const bool first = body["messages"][0]["content"].get<std::string>().find("first.pdf") != std::string::npos;
        if (first && body["response_format"]["type"] == "json_schema")
            return CannedReply{.status = 400};
        return CannedReply{.body = completion(testing::citationJSON(first ? "One" : "Two"))};
    });
    const auto results =
        client.extract({testing::providerTestInput("first"), testing::providerTestInput("second")}, "m", "", {});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].citation->title, "One");
    EXPECT_EQ(results[1].citation->title, "Two");
    int structured = 0;
    for (const auto& request : server.requests())
        structured += testing::bodyJSON(request.body)["response_format"]["type"] == "json_schema";
    EXPECT_EQ(structured, 2);
    // Three requests: first document structured then plain, second document structured only, so a
    // fallback does not carry over to the next document.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(OpenAICompatibleClientTest, OnlyAFirstChoiceThatStoppedIsRead)
{
    const std::string citation = testing::citationJSON("Found");
    struct Case {
        const char* name;
        std::string body;
        std::string outcome;
    };
    // Only choices[0] is read; its finish_reason must be "stop" and its content a string. Content
    // wrapped in a code fence is not unwrapped, so it fails to parse.
    const Case cases[] = {
        {"stopped", completion(citation), "Found"},
        {"cut off at the limit", completion(citation, "length"), "parseFailed"},
        {"no finish reason", completion(citation, nullptr), "parseFailed"},
        {"second choice stopped",
         nlohmann::json{{"choices",
                         {{{"message", {{"content", citation}}}, {"finish_reason", "length"}},
                          {{"message", {{"content", citation}}}, {"finish_reason", "stop"}}}}}
             .dump(),
         "parseFailed"},
        {"null content", R"({"choices":[{"message":{"content":null},"finish_reason":"stop"}]})", "parseFailed"},
        {"no message", R"({"choices":[{"finish_reason":"stop"}]})", "parseFailed"},
        {"no choices", R"({"choices":[]})", "parseFailed"},
        {"not JSON", "Internal error", "parseFailed"},
        {"content in a code fence", completion("```json\n" + citation + "\n```"), "parseFailed"},
    };
    for (const auto& c : cases) {
        // Each serve call on the same route replaces its answer, as the changing outcomes across
        // the cases show.
        server.serve("POST", "/v1/chat/completions", CannedReply{.body = c.body});
        EXPECT_EQ(testing::extractionOutcome(client), c.outcome) << c.name;
    }
}

TEST_F(OpenAICompatibleClientTest, KeyTestLooksForTheExactModelInTheList)
{
    server.serve("GET", "/v1/models",
                 CannedReply{.body = R"({"object":"list","data":[{"id":"llama3.1:8b"},{"id":"Qwen3"}]})"});
    struct Case {
        std::string model;
        std::string outcome;
    };
    // Matching is exact and case-sensitive: "qwen3" misses "Qwen3", and "llama3.1" misses
    // "llama3.1:8b" even though it is a prefix.
    const Case cases[] = {{"llama3.1:8b", "ok"}, {"Qwen3", "ok"}, {"qwen3", "notFound"}, {"llama3.1", "notFound"}};
    for (const auto& c : cases)
        EXPECT_EQ(testing::keyTestOutcome(client, "", c.model), c.outcome) << c.model;
    const RecordedRequest request = server.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/v1/models");
    // Even a GET without a body is sent with a JSON Content-Type.
    EXPECT_EQ(request.header("Content-Type"), "application/json");

    // A list under another key, entries without "id", a bare array and a body that is no JSON all
    // end as notFound, not as another error.
    for (const std::string body : {R"({"models":[]})", R"({"data":[{"name":"x"}]})", "[]", "ok"}) {
        server.serve("GET", "/v1/models", CannedReply{.body = body});
        EXPECT_EQ(testing::keyTestOutcome(client, "k", "x"), "notFound") << body;
    }
}

TEST_F(OpenAICompatibleClientTest, ServerWithoutAModelListIsPingedOnce)
{
    // No model list is served here, so validateKey falls back to the ping. The ping's reply body
    // is not read, which is why "anything" passes.
    server.serve("POST", "/v1/chat/completions", CannedReply{.body = "anything"});
    client.validateKey("sk-9", "tiny", {});
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/v1/models");
    EXPECT_EQ(requests[1].target, "/v1/chat/completions");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer sk-9");
    EXPECT_EQ(testing::bodyJSON(requests[1].body),
              (nlohmann::json{
                  {"model", "tiny"}, {"messages", {{{"role", "user"}, {"content", "ping"}}}}, {"max_tokens", 1}}));

    // A failing ping fails the key test with its own status.
    server.serve("POST", "/v1/chat/completions", CannedReply{.status = 401});
    EXPECT_EQ(testing::keyTestOutcome(client, "sk-9", "tiny"), "httpStatus(401)");

    // A 401 from the model list is a real answer, not a missing list: it is reported at once and
    // no ping follows.
    server.serve("GET", "/v1/models", CannedReply{.status = 401});
    const std::size_t before = server.requests().size();
    EXPECT_EQ(testing::keyTestOutcome(client, "bad", "tiny"), "httpStatus(401)");
    EXPECT_EQ(server.requests().size(), before + 1);
}

TEST_F(OpenAICompatibleClientTest, RequestPathsGetExactlyOneSlash)
{
    server.serve("GET", "/v1/models", CannedReply{.body = R"({"data":[{"id":"m"}]})"});
    // A trailing slash on the base URL still gives a single slash before "models".
    const OpenAICompatibleClient slashed(std::make_shared<URLSessionFetcher>(), server.baseURL() + "/v1/");
    slashed.validateKey("", "m", {});
    EXPECT_EQ(server.requests().back().target, "/v1/models");

    const OpenAICompatibleClient standard(std::make_shared<URLSessionFetcher>(),
                                          std::string(OpenAICompatibleClient::defaultBaseURL));
    EXPECT_EQ(standard.requestURL("chat/completions"), "http://localhost:11434/v1/chat/completions");
    EXPECT_EQ(standard.requestURL("models"), "http://localhost:11434/v1/models");

    // A base URL without a scheme is rejected when an address is built, not when the client is
    // constructed.
    const OpenAICompatibleClient broken(std::make_shared<URLSessionFetcher>(), "localhost:11434");
    EXPECT_THROW(broken.requestURL("models"), HTTPTransportError);
}

// Keeps the requests it is handed and answers each with an empty model list; used only where the
// request's time-out must be seen, which does not travel over the wire.
class RequestKeepingFetcher final : public HTTPFetching {
public:
    // Stores the request under the lock and answers with a list holding model "m", so validateKey
    // finds the model and returns normally.
    std::string data(const HTTPRequest& request, std::stop_token) const override
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        return R"({"data":[{"id":"m"}]})";
    }

    // Call only after at least one request, since back() on an empty vector is undefined.
    HTTPRequest lastRequest() const
    {
        std::lock_guard lock(mutex_);
        return requests_.back();
    }

private:
    // Mutable because data and lastRequest are const; the mutex keeps concurrent data calls from
    // corrupting the vector.
    mutable std::mutex mutex_;
    mutable std::vector<HTTPRequest> requests_;
};

TEST(OpenAICompatibleClientTimeoutTest, LoopbackServersGetTenTimesTheTimeout)
{
    struct Case {
        std::string baseURL;
        std::chrono::seconds timeout;
    };
    // Host names are compared case-insensitively, IPv6 loopback counts, and any address in the 127
    // block counts. The all-zero address, a LAN address and host names that only begin like a
    // loopback name or address get the plain 60 seconds. 600 is ten times 60.
    const Case cases[] = {
        {"http://LOCALHOST:11434/v1", std::chrono::seconds(600)},
        {"http://[::1]:8080/v1", std::chrono::seconds(600)},
        {"http://127.0.0.1:1234/v1", std::chrono::seconds(600)},
        {"http://127.4.5.6/v1", std::chrono::seconds(600)},
        {"http://0.0.0.0:11434/v1", std::chrono::seconds(60)},
        {"http://192.168.1.20:11434/v1", std::chrono::seconds(60)},
        {"https://localhost.example.com/v1", std::chrono::seconds(60)},
        {"https://127.0.0.1.example.net/v1", std::chrono::seconds(60)},
    };
    for (const auto& c : cases) {
        const auto fetcher = std::make_shared<RequestKeepingFetcher>();
        const OpenAICompatibleClient client(fetcher, c.baseURL);
        client.validateKey("", "m", {});
        EXPECT_EQ(fetcher->lastRequest().timeout, c.timeout) << c.baseURL;
    }
}

TEST(OpenAICompatibleClientKeyTest, KeyGoesOnlyOverHttpsOrToALoopbackHost)
{
    // Documentation addresses: nothing may be sent to them with a key, and the refusal comes
    // before any connection is tried.
    const OpenAICompatibleClient lan(std::make_shared<URLSessionFetcher>(), "http://192.0.2.10:8080/v1");
    try {
        lan.validateKey("secret", "m", {});
        ADD_FAILURE() << "the key went out over plain http";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::secretNotProtected);
    }
}

TEST_F(OpenAICompatibleClientTest, KeyedRequestsDoNotFollowRedirects)
{
    server.serve("GET", "/v1/models",
                 CannedReply{.status = 302, .headers = {{"Location", server.baseURL() + "/v2/models"}}});
    server.serve("GET", "/v2/models", CannedReply{.body = R"({"data":[{"id":"m"}]})"});
    try {
        client.validateKey("secret", "m", {});
        ADD_FAILURE() << "the redirect was followed";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::redirectRefused);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OpenAICompatibleClientTest, CaptionSendsTextThenImageAndTrimsTheReply)
{
    server.serve("POST", "/v1/chat/completions", CannedReply{.body = completion("  A cat on a mat.\n")});
    // The length is passed explicitly, so the bytes after the embedded zero stay in the string.
    const std::string image("\x89PNG\r\n\x1a\n\x00\x01", 10);
    EXPECT_EQ(client.caption(image, "image/png", "llava", "Describe briefly.", "", {}), "A cat on a mat.");
    // Content is an array: the text part first, then the image as a base64 data URL built from the
    // media type.
    EXPECT_EQ(testing::bodyJSON(server.requests().back().body),
              (nlohmann::json{
                  {"model", "llava"},
                  {"messages",
                   {{{"role", "user"},
                     {"content",
                      {{{"type", "text"}, {"text", "Describe briefly."}},
                       {{"type", "image_url"},
                        {"image_url", {{"url", "data:image/png;base64," + base64Encoded(image)}}}}}}}}},
                  {"max_tokens", 1500},
              }));

    // caption has no plain-JSON fallback: a 400 throws AcademicClientError after one request, two
    // in all.
    server.serve("POST", "/v1/chat/completions", CannedReply{.status = 400});
    EXPECT_THROW(client.caption(image, "image/png", "llava", "p", "", {}), AcademicClientError);
    EXPECT_EQ(server.requests().size(), 2u);
}

// describe tries structured mode under the schema name "image_description", falls back to plain
// JSON on a 400, and returns the content exactly as sent, leading space and newline included.
TEST_F(OpenAICompatibleClientTest, DescribeFallsBackToPlainJSONAndReturnsTheReplyUntouched)
{
    const nlohmann::ordered_json schema = {{"type", "object"}, {"properties", {{"label", {{"type", "string"}}}}}};
    server.serve("POST", "/v1/chat/completions", [](const RecordedRequest& request) {
        if (testing::bodyJSON(request.body)["response_format"]["type"] == "json_schema")
            return CannedReply{.status = 400};
        return CannedReply{.body = completion(" {\"label\":\"cat\"}\n")};
    });
    EXPECT_EQ(client.describe("img", "image/jpeg", "llava", schema, "Label it.", "", {}), " {\"label\":\"cat\"}\n");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto structured = testing::bodyJSON(requests[0].body);
    EXPECT_EQ(structured["response_format"],
              (nlohmann::json{{"type", "json_schema"},
                              {"json_schema", {{"name", "image_description"}, {"strict", true}, {"schema", schema}}}}));
    const auto plain = testing::bodyJSON(requests[1].body);
    EXPECT_EQ(plain["response_format"], (nlohmann::json{{"type", "json_object"}}));
    // The plain prompt is the caller's prompt, a blank line, a fixed sentence, then the schema
    // dumped compactly.
    EXPECT_EQ(plain["messages"][0]["content"][0]["text"],
              "Label it.\n\nReturn a JSON object matching this schema exactly:\n"
              R"({"type":"object","properties":{"label":{"type":"string"}}})");

    // A 500 is not retried: one more request, three in all.
    server.serve("POST", "/v1/chat/completions", CannedReply{.status = 500});
    EXPECT_THROW(client.describe("img", "image/jpeg", "llava", schema, "p", "", {}), AcademicClientError);
    EXPECT_EQ(server.requests().size(), 3u);
}

} // namespace
} // namespace quillbrae
