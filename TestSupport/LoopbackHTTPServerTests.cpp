/*
 * Exercises LoopbackHTTPServer with real libcurl requests: canned and handler routes, the 404
 * fallback and the recorded requests; streamed bodies that complete or are cut; and a stalled body
 * that ends when the server is destroyed. fetch() makes one blocking request, a POST when given a
 * body, and always sends an X-Test header so that header recording can be checked.
 */
#include "LoopbackHTTPServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quillbrae::testing {
namespace {

// result and status keep whatever curl reports, including after a failed transfer.
struct Fetched {
    CURLcode result = CURLE_OK;
    long status = 0;
    std::string body;
};

// Takes the whole chunk. Returning fewer than size*count bytes would make curl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

Fetched fetch(const std::string& url, const std::string* postBody = nullptr)
{
    Fetched fetched;
    CURL* curl = curl_easy_init();
    // A header with mixed case, looked up later as "x-test" to check case-insensitive lookup.
    curl_slist* headers = curl_slist_append(nullptr, "X-Test: yes");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    // Setting POSTFIELDS turns the request into a POST. curl reads the caller's string, which
    // outlives curl_easy_perform.
    if (postBody)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->c_str());
    fetched.result = curl_easy_perform(curl);
    // Read even when the transfer failed, so a cut body still reports the status line that did
    // arrive.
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
    // The query checks that path drops it while target keeps it verbatim, including the %20.
    const Fetched works = fetch(server.baseURL() + "/works?q=a%20b&rows=1");
    EXPECT_EQ(works.result, CURLE_OK);
    EXPECT_EQ(works.status, 200);
    EXPECT_EQ(works.body, R"({"ok":true})");

    const std::string body = "hello";
    const Fetched echo = fetch(server.baseURL() + "/echo", &body);
    EXPECT_EQ(echo.result, CURLE_OK);
    EXPECT_EQ(echo.status, 201);
    EXPECT_EQ(echo.body, "got hello");

    EXPECT_EQ(fetch(server.baseURL() + "/missing").status, 404);

    const auto requests = server.requests();
    // Three, counting the 404, because every request is recorded before routing.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/works");
    EXPECT_EQ(requests[0].target, "/works?q=a%20b&rows=1");
    EXPECT_EQ(requests[0].header("x-test"), "yes");
    EXPECT_EQ(requests[1].body, "hello");
    EXPECT_EQ(requests[2].path, "/missing");
}

TEST(LoopbackHTTPServer, StreamsRepliesInPartsAndEndsThemAsAsked)
{
    LoopbackHTTPServer server;
    // Status 200 and the complete ending by default, so the body arrives whole.
    server.serve("POST", "/complete", StreamedReply{.parts = {"one\n", "two"}});
    server.serve("GET", "/cut",
                 StreamedReply{.status = 201, .parts = {"half a li"}, .ending = StreamedReply::Ending::cut});

    const std::string body = "{}";
    const Fetched complete = fetch(server.baseURL() + "/complete", &body);
    EXPECT_EQ(complete.result, CURLE_OK);
    EXPECT_EQ(complete.status, 200);
    EXPECT_EQ(complete.body, "one\ntwo");

    const Fetched cut = fetch(server.baseURL() + "/cut");
    // A cut body lacks its terminating chunk, so curl fails but keeps the status and the part
    // already received.
    EXPECT_NE(cut.result, CURLE_OK);
    EXPECT_EQ(cut.status, 201);
    EXPECT_EQ(cut.body, "half a li");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(LoopbackHTTPServer, AStalledReplyEndsWhenTheServerStops)
{
    Fetched stalled;
    std::thread client;
    {
        LoopbackHTTPServer server;
        server.serve("GET", "/stall", StreamedReply{.parts = {"first"}, .ending = StreamedReply::Ending::stall});
        // The URL is captured by value because the server is destroyed while this thread is still
        // running.
        client = std::thread([&stalled, url = server.baseURL() + "/stall"] { stalled = fetch(url); });
        // Waits until the request is recorded, so that the server is destroyed mid-stall rather
        // than before the request arrives.
        while (server.requests().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } // stopping the server must not wait for the stalled reply
    client.join();
    // The transfer fails instead of hanging, which shows that the destructor ended the stall.
    EXPECT_NE(stalled.result, CURLE_OK);
}

} // namespace
} // namespace quillbrae::testing
