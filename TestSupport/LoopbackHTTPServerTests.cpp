#include "LoopbackHTTPServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace quillbrae::testing {
namespace {

struct Fetched {
    long status = 0;
    std::string body;
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

Fetched fetch(const std::string& url, const std::string* postBody = nullptr)
{
    Fetched fetched;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "X-Test: yes");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    if (postBody)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->c_str());
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return fetched;
}

TEST(LoopbackHTTPServer, ServesCannedRepliesAndRecordsRequests)
{
    LoopbackHTTPServer server;
    server.serve("GET", "/works", CannedReply{.status = 200, .body = R"({"ok":true})"});
    server.serve("POST", "/echo", [](const RecordedRequest& request) {
        return CannedReply{.status = 201, .body = "got " + request.body, .contentType = "text/plain"};
    });

    EXPECT_EQ(server.baseURL().rfind("http://127.0.0.1:", 0), 0u);
    const Fetched works = fetch(server.baseURL() + "/works?q=a%20b&rows=1");
    EXPECT_EQ(works.status, 200);
    EXPECT_EQ(works.body, R"({"ok":true})");

    const std::string body = "hello";
    const Fetched echo = fetch(server.baseURL() + "/echo", &body);
    EXPECT_EQ(echo.status, 201);
    EXPECT_EQ(echo.body, "got hello");

    EXPECT_EQ(fetch(server.baseURL() + "/missing").status, 404);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/works");
    EXPECT_EQ(requests[0].target, "/works?q=a%20b&rows=1");
    EXPECT_EQ(requests[0].header("x-test"), "yes");
    EXPECT_EQ(requests[1].body, "hello");
    EXPECT_EQ(requests[2].path, "/missing");
}

} // namespace
} // namespace quillbrae::testing
