#include "Providers/CorvaneClient.h"

#include "Platform/AcademicClientError.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/URLSessionFetcher.h"

#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <set>

namespace quillbrae {
namespace {

using testing::CannedReply;
using testing::LoopbackHTTPServer;

constexpr std::string_view kPath = "/v1/citations/extract";

class CorvaneClientTest : public ::testing::Test {
protected:
    void reply(std::string body, int status = 200)
    {
        server.serve("POST", std::string(kPath), CannedReply{.status = status, .body = std::move(body)});
    }

    CorvaneResponse extract(const CorvaneRequest& request, const std::optional<std::string>& apiKey = std::nullopt,
                            const std::optional<std::string>& deviceID = std::nullopt)
    {
        return client.extract(request, apiKey, deviceID, {});
    }

    static CorvaneRequest batch(std::size_t documentCount)
    {
        CorvaneRequest request{.batchId = "B1", .model = std::string(CorvaneClient::defaultModel)};
        for (std::size_t index = 0; index < documentCount; ++index)
            request.documents.push_back(
                {.documentId = "doc-" + std::to_string(index), .filename = "a.pdf", .contentType = "com.adobe.pdf"});
        return request;
    }

    LoopbackHTTPServer server;
    CorvaneClient client{std::make_shared<URLSessionFetcher>(), server.baseURL() + std::string(kPath),
                         CatalogContact{.webAddress = "https://lab.example.net", .email = "me@example.net"}};
};

TEST_F(CorvaneClientTest, PostsTheBatchAsJSONAndReadsTheAnswer)
{
    reply(R"({"schema_version":1,"batch_id":"other","results":[{"document_id":"unknown","error":"no text"}]})");
    const CorvaneRequest request = batch(2);
    const CorvaneResponse response = extract(request);
    // The answer is returned as read, not checked against the request.
    EXPECT_EQ(response.batchId, "other");
    ASSERT_EQ(response.results.size(), 1u);
    EXPECT_EQ(response.results[0].documentId, "unknown");
    EXPECT_EQ(response.results[0].error, "no text");

    const auto sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, kPath);
    EXPECT_EQ(sent.headerNames(),
              (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("User-Agent"), "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)");
    EXPECT_EQ(sent.body, encodeJSON(request.toJSON()));
}

TEST_F(CorvaneClientTest, SendsTheKeyOrElseTheDeviceIdentifier)
{
    reply(R"({"schema_version":1,"results":[]})");
    struct Case {
        std::optional<std::string> apiKey;
        std::optional<std::string> deviceID;
        std::string_view sentKey;
        std::string_view sentDevice;
    };
    const Case cases[] = {
        {"gw-key-1", "9F1C2B3A-0000-4000-8000-000000000001", "gw-key-1", ""},
        {"gw-key-1", std::nullopt, "gw-key-1", ""},
        {"", "9F1C2B3A-0000-4000-8000-000000000001", "", "9F1C2B3A-0000-4000-8000-000000000001"},
        {std::nullopt, "device", "", "device"},
        {std::nullopt, "", "", ""},
        {std::nullopt, std::nullopt, "", ""},
        {"", "", "", ""},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        extract(batch(1), c.apiKey, c.deviceID);
        const auto sent = server.requests().at(index);
        std::set<std::string> names{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent"};
        if (!c.sentKey.empty())
            names.insert("X-API-Key");
        if (!c.sentDevice.empty())
            names.insert("X-Device-Id");
        EXPECT_EQ(sent.headerNames(), names) << index;
        EXPECT_EQ(sent.header("X-API-Key"), c.sentKey) << index;
        EXPECT_EQ(sent.header("X-Device-Id"), c.sentDevice) << index;
    }
}

TEST_F(CorvaneClientTest, SendsLargerBatchesAsTheyAre)
{
    reply(R"({"schema_version":1,"results":[]})");
    EXPECT_TRUE(extract(batch(CorvaneClient::maxDocumentsPerRequest + 1)).results.empty());
    ASSERT_EQ(server.requests().size(), 1u);
    const auto sent = parseJSON(server.requests()[0].body);
    EXPECT_EQ(sent["documents"].size(), 26u);
}

TEST_F(CorvaneClientTest, AFailingStatusPassesOn)
{
    for (const int status : {429, 500}) {
        reply(R"({"error":"slow down"})", status);
        try {
            extract(batch(1), "gw-key-1");
            ADD_FAILURE() << status << " did not fail";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::httpStatus(status));
        }
    }
}

TEST_F(CorvaneClientTest, AnUnreadableAnswerFailsAsParseFailed)
{
    constexpr std::string_view answers[] = {
        "<html>Bad gateway</html>",
        "[]",
        R"({"results":[]})",
        R"({"schema_version":1,"results":[{"document_id":"a"},{"document_id":"b","citation":{"authors":[{"given":"Ann"}]}}]})",
        R"({"schema_version":1,"results":[{"document_id":"a","citation":{"issued_year":"2015"}}]})",
    };
    for (const auto answer : answers) {
        reply(std::string(answer));
        try {
            extract(batch(1));
            ADD_FAILURE() << answer << " was read";
        } catch (const AcademicClientError& error) {
            EXPECT_EQ(error, AcademicClientError::parseFailed()) << answer;
        }
    }
}

TEST_F(CorvaneClientTest, AKeyIsNeverSentOverPlainHTTPToAnotherHost)
{
    const CorvaneClient remote(std::make_shared<URLSessionFetcher>(),
                               "http://gateway.example.net/v1/citations/extract");
    try {
        remote.extract(batch(1), "gw-key-1", std::nullopt, {});
        ADD_FAILURE() << "a key went out over plain HTTP";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::secretNotProtected);
    }
}

} // namespace
} // namespace quillbrae
