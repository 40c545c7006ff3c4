/*
 * Checks that the factory gives each provider's client the expected display name and sends its key
 * test to the expected address, first through a fetcher that only records addresses, then against
 * a loopback server with a real fetcher.
 */
#include "Providers/LLMProviderFactory.h"

#include "Platform/URLSessionFetcher.h"
#include "Providers/OpenAICompatibleClient.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace quillbrae {
namespace {

// Keeps the address of every request and answers nothing useful: the factory test only needs to
// see where each client would send, without reaching the real providers.
class AddressKeepingFetcher final : public HTTPFetching {
public:
    // The mutex guards urls_, which this const method appends to; every client gets the same
    // reply, a body with a one-entry data list and a supportedGenerationMethods field.
    std::string data(const HTTPRequest& request, std::stop_token) const override
    {
        std::lock_guard lock(mutex_);
        urls_.push_back(request.url);
        return R"({"data":[{"id":"m"}],"supportedGenerationMethods":["generateContent"]})";
    }

    // Call only after at least one request has been recorded.
    std::string lastURL() const
    {
        std::lock_guard lock(mutex_);
        return urls_.back();
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::string> urls_;
};

TEST(LLMProviderFactoryTest, EachProviderGetsItsClientAndEndpoints)
{
    struct Row {
        LLMProviderConfiguration configuration;
        std::string_view displayName;
        std::string keyTestURL;
    };
    // The Anthropic row carries a base address to show that hosted providers ignore it; the two
    // OpenAI-compatible rows cover the default server and a configured one whose trailing slash is
    // not doubled in the key-test address.
    const Row rows[] = {
        {LLMProviderConfiguration(LLMProviderID::anthropic, "m", "http://127.0.0.1:9/v1"), "Anthropic",
         "https://api.anthropic.com/v1/models/m"},
        {LLMProviderConfiguration(LLMProviderID::openAI, "m"), "OpenAI", "https://api.openai.com/v1/responses"},
        {LLMProviderConfiguration(LLMProviderID::gemini, "m"), "Google Gemini",
         "https://generativelanguage.googleapis.com/v1beta/models/m"},
        {LLMProviderConfiguration(LLMProviderID::openAICompatible, "m"), "OpenAI-compatible server",
         "http://localhost:11434/v1/models"},
        {LLMProviderConfiguration(LLMProviderID::openAICompatible, "m", "https://models.example.org/api/"),
         "OpenAI-compatible server", "https://models.example.org/api/models"},
    };
    for (const auto& row : rows) {
        const auto fetcher = std::make_shared<AddressKeepingFetcher>();
        const auto client = LLMProviderFactory::makeClient(row.configuration, fetcher);
        EXPECT_EQ(client->displayName(), row.displayName);
        EXPECT_EQ(client->displayName(), displayName(row.configuration.id()));
        // What validateKey concludes is not checked; only the address it fetched matters here.
        client->validateKey("k", row.configuration.model, {});
        EXPECT_EQ(fetcher->lastURL(), row.keyTestURL) << row.displayName;
    }
}

TEST(LLMProviderFactoryTest, OpenAICompatibleClientTalksToTheConfiguredServer)
{
    testing::LoopbackHTTPServer server;
    // Serves the model list at /v1/models, where a client configured with the server's base plus
    // /v1 looks for it.
    server.serve("GET", "/v1/models", testing::CannedReply{.body = R"({"data":[{"id":"llama3.1"}]})"});
    const auto client = LLMProviderFactory::makeClient(
        LLMProviderConfiguration(LLMProviderID::openAICompatible, std::nullopt, server.baseURL() + "/v1"),
        std::make_shared<URLSessionFetcher>());
    client->validateKey("", defaultModel(LLMProviderID::openAICompatible).data(), {});
    // Exactly one request shows that validateKey reached this server through the configured base
    // address.
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace quillbrae
