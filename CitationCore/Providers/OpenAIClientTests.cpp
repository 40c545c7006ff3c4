/*
 * Checks OpenAIClient against a loopback HTTP server using a real URLSessionFetcher, so the
 * method, path, headers and JSON body are all seen exactly as sent. Canned replies drive the
 * extraction, reasoning-rule and key-check paths, and table cases check which reply shapes yield a
 * citation and which end in parseFailed.
 */
#include "Providers/OpenAIClient.h"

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

// Builds an assistant "message" output item around the given content blocks, in the shape
// replyText walks.
nlohmann::json message(nlohmann::json content)
{
    return {{"type", "message"}, {"role", "assistant"}, {"content", std::move(content)}};
}

nlohmann::json outputText(const std::string& text)
{
    return {{"type", "output_text"}, {"text", text}};
}

class OpenAIClientTest : public ::testing::Test {
protected:
    LoopbackHTTPServer server;
    // The client points at the loopback server, so every request lands in server.requests().
    OpenAIClient client{std::make_shared<URLSessionFetcher>(), testing::providerTestContact(), server.baseURL()};
};

TEST_F(OpenAIClientTest, ExtractionSendsOneStrictSchemaResponsesRequest)
{
    const std::string reply =
        nlohmann::json{{"status", "completed"}, {"output", {message({outputText(testing::citationJSON("Found"))})}}}
            .dump();
    server.serve("POST", "/v1/responses", CannedReply{.body = reply});
    const auto input = testing::providerTestInput("doc");

    // "llama3.1" does not start with "gpt-5.6", so the expected body below has no reasoning key.
    const auto results = client.extract({input}, "llama3.1", "sk-1", {});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].citation);
    EXPECT_EQ(results[0].citation->title, "Found");

    const RecordedRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/responses");
    // The header set is compared exactly, so any added or missing header fails the test.
    EXPECT_EQ(
        request.headerNames(),
        (std::set<std::string>{"Accept", "Authorization", "Content-Length", "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), testing::kProviderUserAgent);
    EXPECT_EQ(testing::bodyJSON(request.body),
              (nlohmann::json{
                  {"model", "llama3.1"},
                  {"input", DirectLLMPrompt::userMessage(input)},
                  {"max_output_tokens", 1500},
                  {"store", false},
                  {"text",
                   {{"format",
                     {{"type", "json_schema"},
                      {"name", "citation"},
                      {"schema", DirectLLMPrompt::jsonSchema()},
                      {"strict", true}}}}},
              }));
}

TEST_F(OpenAIClientTest, ReasoningIsTurnedOffForTheGpt56Family)
{
    // An "{}" body is enough because validateKey ignores the reply's content.
    server.serve("POST", "/v1/responses", CannedReply{.body = "{}"});
    struct Case {
        std::string model;
        bool turnsOffReasoning;
    };
    // "GPT-5.6-TERRA" checks that matching ignores case, and "gpt-5.60-x" that it is a plain
    // prefix test, not a version comparison.
    const Case cases[] = {
        {"gpt-5.6-terra", true}, {"gpt-5.6-luna", true}, {"GPT-5.6-TERRA", true}, {"gpt-5.6", true},
        {"gpt-5.60-x", true},    {"gpt-5.5", false},     {"gpt-5.7-mini", false}, {"llama3.1", false},
    };
    for (const auto& c : cases) {
        client.validateKey("k", c.model, {});
        const auto body = testing::bodyJSON(server.requests().back().body);
        EXPECT_EQ(body.contains("reasoning"), c.turnsOffReasoning) << c.model;
        if (c.turnsOffReasoning) {
            EXPECT_EQ(body["reasoning"], (nlohmann::json{{"effort", "none"}})) << c.model;
        }
    }
}

TEST_F(OpenAIClientTest, RepliesAreReadFromTheFirstMessageOfACompletedResponse)
{
    const std::string citation = testing::citationJSON("Found");
    struct Case {
        const char* name;
        nlohmann::json body;
        std::string outcome;
    };
    // A message with a refusal block fails even though a second message holds a citation, because
    // replyText stops after the first message; a "Completed" status fails because the status
    // comparison is case-sensitive.
    const Case cases[] = {
        {"reasoning item before the message",
         {{"status", "completed"},
          {"output", {{{"type", "reasoning"}, {"summary", nlohmann::json::array()}}, message({outputText(citation)})}}},
         "Found"},
        {"no status", {{"output", {message({outputText(citation)})}}}, "Found"},
        {"output_text without text passed over",
         {{"output", {message({{{"type", "output_text"}}, outputText(citation)})}}},
         "Found"},
        {"status in capitals", {{"status", "Completed"}, {"output", {message({outputText(citation)})}}}, "parseFailed"},
        {"incomplete", {{"status", "incomplete"}, {"output", {message({outputText(citation)})}}}, "parseFailed"},
        {"refusal, then a second message",
         {{"output", {message({{{"type", "refusal"}, {"refusal", "I can't"}}}), message({outputText(citation)})}}},
         "parseFailed"},
        {"message without content", {{"output", {{{"type", "message"}}}}}, "parseFailed"},
        {"no output", {{"status", "completed"}}, "parseFailed"},
        {"empty output", {{"output", nlohmann::json::array()}}, "parseFailed"},
        {"output of the wrong type", {{"output", "text"}}, "parseFailed"},
        {"text the mapper cannot read", {{"output", {message({outputText("Sure! " + citation)})}}}, "parseFailed"},
    };
    for (const auto& c : cases) {
        server.serve("POST", "/v1/responses", CannedReply{.body = c.body.dump()});
        EXPECT_EQ(testing::extractionOutcome(client), c.outcome) << c.name;
    }
}

TEST_F(OpenAIClientTest, KeyTestSendsTheSmallestRequestAndAcceptsAnySuccess)
{
    // An empty text/plain body still passes because only the HTTP status matters here.
    server.serve("POST", "/v1/responses", CannedReply{.body = "", .contentType = "text/plain"});
    client.validateKey("", "gpt-5.6-luna", {});
    const RecordedRequest request = server.requests().back();
    // The header goes out although the key is empty; HTTP drops the value's trailing space.
    EXPECT_EQ(request.header("Authorization"), "Bearer");
    EXPECT_EQ(testing::bodyJSON(request.body),
              (nlohmann::json{{"model", "gpt-5.6-luna"},
                              {"input", "Reply with OK."},
                              {"max_output_tokens", 16},
                              {"store", false},
                              {"reasoning", {{"effort", "none"}}}}));

    server.serve("POST", "/v1/responses", CannedReply{.status = 401});
    // A 401 reaches the caller as the fetcher's httpStatus error, which the test helper shows as
    // "httpStatus(401)".
    EXPECT_EQ(testing::keyTestOutcome(client, "bad", "gpt-5.6-luna"), "httpStatus(401)");
}

} // namespace
} // namespace quillbrae
