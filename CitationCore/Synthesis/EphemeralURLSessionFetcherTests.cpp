/*
 * Exercises EphemeralURLSessionFetcher against a LoopbackHTTPServer that records every request it
 * receives. The tests cover a refused redirect, the body byte limit at its exact boundary, non-2xx
 * statuses and cookie isolation between exchanges. They also cover cancelling an exchange that is
 * waiting on a held reply. Each test gets a fresh server and fetcher from the fixture.
 */
#include "Synthesis/EphemeralURLSessionFetcher.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Synthesis/SynthesisTransportError.h"

#include "HeldReply.h"
#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::HeldReply;
using testing::LoopbackHTTPServer;
using Clock = std::chrono::steady_clock;

// Returns the kind of a SynthesisTransportError thrown by the call, or nullopt if the call returns
// normally. Any other exception type propagates and fails the test.
template <typename Call>
std::optional<SynthesisTransportError::Kind> transportFailure(Call call)
{
    try {
        call();
    } catch (const SynthesisTransportError& error) {
        return error.kind();
    }
    return std::nullopt;
}

class EphemeralURLSessionFetcherTest : public ::testing::Test {
protected:
    // Every request is a POST to the fixture's server with the body "{}".
    HTTPRequest post(const std::string& path) const
    {
        HTTPRequest request(server.baseURL() + path, "POST");
        request.body = "{}";
        return request;
    }

    LoopbackHTTPServer server;
    EphemeralURLSessionFetcher fetcher;
};

// The target answers both POST and GET, so following the redirect by either method would be
// recorded. The server must therefore see exactly the two /start requests, one from each data
// overload.
TEST_F(EphemeralURLSessionFetcherTest, ARedirectFailsAndItsTargetIsNeverAsked)
{
    server.serve("POST", "/start",
                 CannedReply{.status = 302, .body = "{}", .headers = {{"Location", server.baseURL() + "/target"}}});
    server.serve("POST", "/target", CannedReply{.body = "{}"});
    server.serve("GET", "/target", CannedReply{.body = "{}"});

    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(post("/start"), 1'000, {}); }),
              SynthesisTransportError::Kind::redirected);
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(post("/start"), {}); }),
              SynthesisTransportError::Kind::redirected);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/start");
    EXPECT_EQ(requests[1].path, "/start");
}

// Both bodies are sent as text/plain, and the limit counts raw bytes. With a limit of 1,000, 1,000
// bytes pass and 1,001 give responseTooLarge. With no redirect, the final URL is the requested
// one.
TEST_F(EphemeralURLSessionFetcherTest, ABodyOfExactlyTheLimitPassesAndOneByteMoreFails)
{
    server.serve("POST", "/exact", CannedReply{.body = std::string(1'000, 'x'), .contentType = "text/plain"});
    server.serve("POST", "/over", CannedReply{.body = std::string(1'001, 'x'), .contentType = "text/plain"});

    const SynthesisHTTPResponse exact = fetcher.data(post("/exact"), 1'000, {});
    EXPECT_EQ(exact.data, std::string(1'000, 'x'));
    EXPECT_EQ(exact.finalURL, server.baseURL() + "/exact");
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(post("/over"), 1'000, {}); }),
              SynthesisTransportError::Kind::responseTooLarge);
    // The fetcher is not left in a state that spoils the next exchange.
    EXPECT_EQ(fetcher.data(post("/exact"), 1'000, {}).data.size(), 1'000u);
}

TEST_F(EphemeralURLSessionFetcherTest, AStatusOutside2xxIsAnHTTPStatusError)
{
    server.serve("POST", "/broken", CannedReply{.status = 500, .body = "{\"error\":\"x\"}"});
    try {
        (void)fetcher.data(post("/broken"), 1'000, {});
        ADD_FAILURE() << "no error";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(500));
    }
}

TEST_F(EphemeralURLSessionFetcherTest, NoCookieIsCarriedToTheNextExchange)
{
    // The first reply sets a cookie. The second request, sent by the same fetcher object, must
    // carry no Cookie header at all.
    server.serve("POST", "/first", CannedReply{.body = "{}", .headers = {{"Set-Cookie", "session=abc; Path=/"}}});
    server.serve("POST", "/second", CannedReply{.body = "{}"});

    (void)fetcher.data(post("/first"), 1'000, {});
    (void)fetcher.data(post("/second"), 1'000, {});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].headers.count("Cookie"), 0u);
}

TEST_F(EphemeralURLSessionFetcherTest, ACancelMidTransferEndsTheExchangeAtOnce)
{
    // HeldReply keeps the request open without answering. The canceller thread waits until the
    // request has reached the server, then triggers the stop, so the stop lands mid-transfer and
    // not before the request is sent.
    HeldReply held;
    server.serve("POST", "/slow", held.handler());
    std::stop_source stop;
    std::jthread canceller([&] {
        held.waitForArrival();
        stop.request_stop();
    });

    const auto start = Clock::now();
    EXPECT_THROW((void)fetcher.data(post("/slow"), 1'000, stop.get_token()), CancellationError);
    // The 5-second bound only separates an immediate end from a wait for a time-out. The jthread
    // joins when the test scope ends.
    EXPECT_LT(Clock::now() - start, 5s);
}

} // namespace
} // namespace quillbrae
