/*
 * Runs GeminiClient against a loopback HTTP server. The tests check the request path, headers and
 * body, how model identifiers are normalised into the path, which replies give a citation and
 * which fail as parseFailed, how key tests report each kind of reply, and that a base address that
 * makes no URL fails before anything is sent.
 */
#include "Providers/GeminiClient.h"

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

// The path every extraction here should reach once the model name is normalised.
constexpr const char* kGeneratePath = "/v1beta/models/gemini-3.6-flash:generateContent";

// Builds a candidate from the given parts; passing nullptr leaves out finishReason entirely.
nlohmann::json candidate(nlohmann::json parts, const char* finishReason = "STOP")
{
    nlohmann::json candidate = {{"content", {{"role", "model"}, {"parts", std::move(parts)}}}};
    if (finishReason != nullptr)
        candidate["finishReason"] = finishReason;
    return candidate;
}

class GeminiClientTest : public ::testing::Test {
protected:
    LoopbackHTTPServer server;
    // The client points at the loopback server, so every request can be inspected afterwards.
    GeminiClient client{std::make_shared<URLSessionFetcher>(), testing::providerTestContact(), server.baseURL()};
};

TEST_F(GeminiClientTest, ExtractionSendsTheModelInThePathAndTheKeyInAHeader)
{
    server.serve(
        "POST", kGeneratePath,
        CannedReply{
            .body = nlohmann::json{{"candidates", {candidate({{{"text", testing::citationJSON("Found")}}})}}}.dump()});
    const auto input = testing::providerTestInput("doc");

    const auto results = client.extract({input}, "gemini-3.6-flash", "AIza-1", {});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].citation);
    EXPECT_EQ(results[0].citation->title, "Found");

    const RecordedRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kGeneratePath);
    // The exact set of header names: the key travels only in x-goog-api-key, and adding any other
    // header breaks this check.
    EXPECT_EQ(
        request.headerNames(),
        (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent", "x-goog-api-key"}));
    EXPECT_EQ(request.header("x-goog-api-key"), "AIza-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), testing::kProviderUserAgent);
    // The body is compared as parsed JSON, so whitespace and key order in the sent text do not
    // matter.
    EXPECT_EQ(testing::bodyJSON(request.body),
              (nlohmann::json{
                  {"contents", {{{"parts", {{{"text", DirectLLMPrompt::userMessage(input)}}}}}}},
                  {"store", false},
                  {"generationConfig",
                   {{"responseFormat",
                     {{"text", {{"mimeType", "application/json"}, {"schema", DirectLLMPrompt::jsonSchema()}}}}},
                    {"maxOutputTokens", 1500}}},
              }));
}

TEST_F(GeminiClientTest, ModelIdentifiersAreNormalisedIntoThePath)
{
    // Only the normalised path is served, with status 503, so a 503 outcome proves the request
    // reached that path.
    server.serve("POST", kGeneratePath, CannedReply{.status = 503});
    for (const std::string model : {"models/gemini-3.6-flash", "  gemini-3.6-flash\n"}) {
        EXPECT_EQ(testing::extractionOutcome(client, model), "httpStatus(503)") << model;
        EXPECT_EQ(server.requests().back().target, kGeneratePath) << model;
    }
    // The space is percent-encoded, which gives a path that is not served, so the server answers
    // 404.
    EXPECT_EQ(testing::extractionOutcome(client, "my model"), "httpStatus(404)");
    EXPECT_EQ(server.requests().back().target, "/v1beta/models/my%20model:generateContent");
}

TEST_F(GeminiClientTest, RepliesAreReadFromTheFirstCandidateThatStopped)
{
    const std::string citation = testing::citationJSON("Found");
    // The citation JSON is cut in half so that it is valid only once the two parts are joined.
    const std::string half = citation.substr(0, citation.size() / 2);
    const std::string rest = citation.substr(citation.size() / 2);
    struct Case {
        const char* name;
        nlohmann::json body;
        std::string outcome;
    };
    const Case cases[] = {
        {"split over two parts", {{"candidates", {candidate({{{"text", half}}, {{"text", rest}}})}}}, "Found"},
        {"parts without text passed over",
         {{"candidates", {candidate({{{"inlineData", {{"mimeType", "x"}}}}, {{"text", citation}}})}}},
         "Found"},
        {"no finish reason", {{"candidates", {candidate({{{"text", citation}}}, nullptr)}}}, "Found"},
        {"token limit", {{"candidates", {candidate({{{"text", citation}}}, "MAX_TOKENS")}}}, "parseFailed"},
        {"safety stop", {{"candidates", {candidate({{{"text", citation}}}, "SAFETY")}}}, "parseFailed"},
        {"no text, second candidate ignored",
         {{"candidates", {candidate({{{"thought", true}}}), candidate({{{"text", citation}}})}}},
         "parseFailed"},
        {"no content", {{"candidates", {{{"finishReason", "STOP"}}}}}, "parseFailed"},
        {"no candidates", {{"promptFeedback", {{"blockReason", "SAFETY"}}}}, "parseFailed"},
        {"empty candidates", {{"candidates", nlohmann::json::array()}}, "parseFailed"},
        {"candidates of the wrong type", {{"candidates", {{"text", citation}}}}, "parseFailed"},
    };
    for (const auto& c : cases) {
        server.serve("POST", kGeneratePath, CannedReply{.body = c.body.dump()});
        EXPECT_EQ(testing::extractionOutcome(client, "gemini-3.6-flash"), c.outcome) << c.name;
    }
}

TEST_F(GeminiClientTest, KeyTestRequiresTheGenerateContentMethod)
{
    struct Case {
        const char* name;
        CannedReply reply;
        std::string outcome;
    };
    // The description counts only when its method list contains "generateContent"; the extra name
    // field does not matter.
    const Case cases[] = {
        {"offers generateContent",
         {.body =
              R"({"name":"models/gemini-3.6-flash","supportedGenerationMethods":["countTokens","generateContent"]})"},
         "ok"},
        {"only other methods", {.body = R"({"supportedGenerationMethods":["embedContent"]})"}, "notFound"},
        {"empty object", {.body = "{}"}, "notFound"},
        {"not JSON", {.body = "<html></html>", .contentType = "text/html"}, "notFound"},
        {"methods of the wrong type", {.body = R"({"supportedGenerationMethods":"generateContent"})"}, "notFound"},
        {"rejected key", {.status = 400}, "httpStatus(400)"},
        {"unknown model", {.status = 404}, "httpStatus(404)"},
    };
    for (const auto& c : cases) {
        server.serve("GET", "/v1beta/models/gemini-3.6-flash", c.reply);
        EXPECT_EQ(testing::keyTestOutcome(client, "AIza-2", "models/gemini-3.6-flash"), c.outcome) << c.name;
        const RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("x-goog-api-key"), "AIza-2");
        // The key appears in no part of the request target.
        EXPECT_EQ(request.target.find("AIza"), std::string::npos);
    }
}

TEST_F(GeminiClientTest, ModelThatMakesNoAddressIsNotFoundWithoutSending)
{
    // This base address makes no URL, so both calls fail as notFound before any request is made.
    const GeminiClient misconfigured(std::make_shared<URLSessionFetcher>(), {}, "not an address");
    EXPECT_EQ(testing::extractionOutcome(misconfigured, "gemini-3.6-flash"), "notFound");
    EXPECT_EQ(testing::keyTestOutcome(misconfigured, "k", "gemini-3.6-flash"), "notFound");
}

} // namespace
} // namespace quillbrae
