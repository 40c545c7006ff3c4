#include "Providers/AnthropicClient.h"

#include "Platform/HTTPTransportError.h"
#include "Platform/URLSessionFetcher.h"
#include "ProviderTestSupport.h"
#include "Providers/DirectLLMPrompt.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;

std::string textReply(const std::string& text, const char* stopReason = "end_turn")
{
    return nlohmann::json{{"stop_reason", stopReason}, {"content", {{{"type", "text"}, {"text", text}}}}}.dump();
}

class AnthropicClientTest : public ::testing::Test {
protected:
    LoopbackHTTPServer server;
    AnthropicClient client{std::make_shared<URLSessionFetcher>(), testing::providerTestContact(), server.baseURL()};
};

TEST_F(AnthropicClientTest, ExtractionSendsOneMessagesRequestPerDocument)
{
    server.serve("POST", "/v1/messages", CannedReply{.body = textReply(testing::citationJSON("Deep Learning"))});
    const auto input = testing::providerTestInput("doc");

    const auto results = client.extract({input}, "claude-haiku-4-5", "sk-ant-1", {});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].documentId, "doc");
    ASSERT_TRUE(results[0].citation);
    EXPECT_EQ(results[0].citation->title, "Deep Learning");
    EXPECT_EQ(results[0].confidence, 0.9);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/messages");
    EXPECT_EQ(request.headerNames(),
              (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent",
                                     "anthropic-version", "x-api-key"}));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant-1");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("User-Agent"), testing::kProviderUserAgent);
    EXPECT_EQ(testing::bodyJSON(request.body),
              (nlohmann::json{
                  {"model", "claude-haiku-4-5"},
                  {"max_tokens", 1500},
                  {"messages", {{{"role", "user"}, {"content", DirectLLMPrompt::userMessage(input)}}}},
                  {"output_config", {{"format", {{"type", "json_schema"}, {"schema", DirectLLMPrompt::jsonSchema()}}}}},
              }));
}

TEST_F(AnthropicClientTest, ThinkingIsTurnedOffOnlyForTheModelThatThinksByDefault)
{
    server.serve("POST", "/v1/messages", CannedReply{.body = textReply(testing::citationJSON("T"))});
    struct Case {
        std::string model;
        bool disablesThinking;
    };
    const Case cases[] = {
        {"claude-sonnet-5", true},
        {"Claude-Sonnet-5", true},
        {"claude-sonnet-5-preview", false},
        {"claude-haiku-4-5", false},
    };
    for (const auto& c : cases) {
        client.extract({testing::providerTestInput("doc")}, c.model, "k", {});
        const auto body = testing::bodyJSON(server.requests().back().body);
        EXPECT_EQ(body.contains("thinking"), c.disablesThinking) << c.model;
        EXPECT_EQ(body.size(), c.disablesThinking ? 5u : 4u) << c.model;
        if (c.disablesThinking) {
            EXPECT_EQ(body["thinking"], (nlohmann::json{{"type", "disabled"}})) << c.model;
        }
        EXPECT_EQ(body["model"], c.model);
    }
}

TEST_F(AnthropicClientTest, RepliesAreReadFromTheFirstTextBlockOfAFinishedMessage)
{
    const std::string citation = testing::citationJSON("Found");
    struct Case {
        const char* name;
        std::string body;
        std::string outcome;
    };
    const Case cases[] = {
        {"thinking then text",
         nlohmann::json{
             {"stop_reason", "end_turn"},
             {"content", {{{"type", "thinking"}, {"thinking", "hm"}}, {{"type", "text"}, {"text", citation}}}}}
             .dump(),
         "Found"},
        {"first of two text blocks",
         nlohmann::json{
             {"content", {{{"type", "text"}, {"text", citation}}, {{"type", "text"}, {"text", "Hope this helps."}}}}}
             .dump(),
         "Found"},
        {"text block without text passed over",
         nlohmann::json{
             {"content", {{{"type", "text"}}, {{"text", "untyped"}}, {{"type", "text"}, {"text", citation}}}}}
             .dump(),
         "Found"},
        {"no stop reason", nlohmann::json{{"content", {{{"type", "text"}, {"text", citation}}}}}.dump(), "Found"},
        {"cut short at max_tokens", textReply(citation, "max_tokens"), "parseFailed"},
        {"refusal", textReply(citation, "refusal"), "parseFailed"},
        {"no content", R"({"stop_reason":"end_turn"})", "parseFailed"},
        {"empty content", R"({"content":[]})", "parseFailed"},
        {"only a tool block", R"({"content":[{"type":"tool_use","id":"x"}]})", "parseFailed"},
        {"content of the wrong type", R"({"content":"text"})", "parseFailed"},
        {"not JSON", "<html>busy</html>", "parseFailed"},
        {"text in a code fence", textReply("```json\n" + citation + "\n```"), "parseFailed"},
        {"text without a title", textReply("{}"), "<no citation>"},
    };
    for (const auto& c : cases) {
        server.serve("POST", "/v1/messages", CannedReply{.body = c.body});
        EXPECT_EQ(testing::extractionOutcome(client), c.outcome) << c.name;
    }
}

TEST_F(AnthropicClientTest, StatusFailuresPassThroughAndOneFailureFailsTheCall)
{
    server.serve("POST", "/v1/messages", [](const RecordedRequest& request) {
        if (request.body.find("second.pdf") != std::string::npos)
            return CannedReply{.status = 429, .body = R"({"type":"error"})"};
        if (request.body.find("third.pdf") != std::string::npos)
            return CannedReply{.body = textReply("not json")};
        return CannedReply{.body = textReply(testing::citationJSON("T"))};
    });
    try {
        client.extract({testing::providerTestInput("first"), testing::providerTestInput("second"),
                        testing::providerTestInput("third")},
                       "m", "k", {});
        ADD_FAILURE() << "the call did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(429));
    }
    EXPECT_EQ(server.requests().size(), 3u);

    EXPECT_TRUE(client.extract({}, "m", "k", {}).empty());
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(AnthropicClientTest, KeyTestAsksForTheModelAndIgnoresTheBody)
{
    server.serve("GET", "/v1/models/claude x", CannedReply{.body = ""});
    client.validateKey("sk-ant-2", "claude x", {});
    const auto request = server.requests().back();
    EXPECT_EQ(request.target, "/v1/models/claude%20x");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant-2");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), testing::kProviderUserAgent);
    EXPECT_EQ(request.body, "");

    server.serve("GET", "/v1/models/claude-haiku-4-5", CannedReply{.body = "not json", .contentType = "text/plain"});
    EXPECT_NO_THROW(client.validateKey("k", "claude-haiku-4-5", {}));

    server.serve("GET", "/v1/models/claude-sonnet-5", CannedReply{.status = 401});
    EXPECT_EQ(testing::keyTestOutcome(client, "bad", "claude-sonnet-5"), "httpStatus(401)");
}

TEST_F(AnthropicClientTest, KeyIsNeverSentInClearToAnotherHostNorAlongARedirect)
{
    // A documentation address: the request must be refused before any connection is tried.
    const AnthropicClient remote(std::make_shared<URLSessionFetcher>(), {}, "http://192.0.2.10");
    try {
        remote.validateKey("secret", "m", {});
        ADD_FAILURE() << "the key went out over plain http";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::secretNotProtected);
    }

    server.serve("GET", "/v1/models/m",
                 CannedReply{.status = 307, .headers = {{"Location", server.baseURL() + "/elsewhere"}}});
    try {
        client.validateKey("secret", "m", {});
        ADD_FAILURE() << "the redirect was followed";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::redirectRefused);
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace quillbrae
