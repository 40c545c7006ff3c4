#include "Platform/URLSessionFetcher.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"

#include "HeldReply.h"
#include "LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::HeldReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;
using Clock = std::chrono::steady_clock;

// A socket listening on 127.0.0.1 at a port the system chooses, which it gives.
int listenOnLoopback(int& port)
{
    // SOCK_CLOEXEC keeps the descriptor out of any process started by exec.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from zero-initialisation, so bind lets the system choose a free port, which
    // getsockname reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the test peer could not listen");
    // sin_port is in network byte order, so it is converted before being returned.
    port = ntohs(address.sin_port);
    return listener;
}

// What a client sends on the connection up to the end of its request's header (or until it stops).
std::string receiveHeader(int connection)
{
    std::string received;
    char buffer[4096];
    // Stops at the blank line that ends the header, or when the peer closes or fails; body bytes
    // that arrived in the same read stay in the result, and later ones are not read.
    while (received.find("\r\n\r\n") == std::string::npos) {
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
}

// A one-connection HTTP peer on 127.0.0.1 that writes a scripted reply byte for byte, for what
// cpp-httplib will not send: a final 1xx status, a body that trickles in, a body without a length.
class ScriptedPeer {
public:
    // One write of the reply: wait pauseBefore, then send bytes, so a reply can be split and
    // delayed across writes.
    struct Step {
        std::chrono::milliseconds pauseBefore;
        std::string bytes;
    };

    explicit ScriptedPeer(std::vector<Step> steps) : listener_(listenOnLoopback(port_))
    {
        // The steps are moved into the thread, which serves a single connection and then ends.
        thread_ = std::thread([this, steps = std::move(steps)] { run(steps); });
    }

    // join waits until run returns: after the last step, or after the 10-second wait for a client
    // if none connects.
    ~ScriptedPeer()
    {
        thread_.join();
        close(listener_);
    }

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void run(const std::vector<Step>& steps) const
    {
        pollfd waiting{listener_, POLLIN, 0};
        // Waits at most 10 s for a client, so a test that never connects cannot leave the
        // destructor blocked for ever.
        if (poll(&waiting, 1, 10'000) != 1)
            return;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        // The request header is read and thrown away before any step, so the reply never arrives
        // before the request has been sent.
        receiveHeader(connection);
        for (const auto& step : steps) {
            std::this_thread::sleep_for(step.pauseBefore);
            // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
            // SIGPIPE, which would end the test process.
            if (send(connection, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0)
                break;
        }
        // Shutting down marks the end of the stream, which is how a body sent without a length
        // ends.
        shutdown(connection, SHUT_RDWR);
        close(connection);
    }

    int port_ = 0; // set while the listener is made, so declared before it
    int listener_ = -1;
    std::thread thread_;
};

// A proxy on 127.0.0.1 that keeps every byte it is sent and forwards nothing: each connection
// gets its request read up to the end of the header and a refusal.
class RecordingProxy {
public:
    RecordingProxy() : listener_(listenOnLoopback(port_))
    {
        thread_ = std::thread([this] { run(); });
    }

    ~RecordingProxy()
    {
        // run checks the flag between polls of at most 20 ms, so join returns shortly after it is
        // set.
        stopping_ = true;
        thread_.join();
        close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::string received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void run()
    {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            // Short polls let the loop notice stopping_ even when nobody connects.
            if (poll(&waiting, 1, 20) != 1)
                continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            // Only the header is recorded; a body the client sends after it is never read.
            const std::string request = receiveHeader(connection);
            {
                std::lock_guard lock(mutex_);
                received_ += request;
            }
            // A 403 with an empty body ends each exchange, so a request sent through the proxy
            // fails instead of reaching the server.
            constexpr std::string_view kRefusal = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            send(connection, kRefusal.data(), kRefusal.size(), MSG_NOSIGNAL);
            shutdown(connection, SHUT_RDWR);
            close(connection);
        }
    }

    int port_ = 0; // set while the listener is made, so declared before it
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    // mutable so that the const received() can lock it.
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// Names the proxy in the variables libcurl reads, as a user's environment would, for the life of
// the value, with the hosts to reach past it when there are any.
class ProxyEnvironment {
public:
    // setenv with 1 replaces values already set. Without a bypass list both no_proxy variables are
    // removed, so an inherited list cannot send hosts past the proxy.
    explicit ProxyEnvironment(const std::string& proxy, const std::string& noProxy = {})
    {
        for (const char* name : kProxyNames)
            setenv(name, proxy.c_str(), 1);
        for (const char* name : kBypassNames) {
            if (noProxy.empty())
                unsetenv(name);
            else
                setenv(name, noProxy.c_str(), 1);
        }
    }
    // The variables are removed rather than restored, so any proxy settings the process had before
    // the test are gone afterwards.
    ~ProxyEnvironment()
    {
        for (const char* name : kProxyNames)
            unsetenv(name);
        for (const char* name : kBypassNames)
            unsetenv(name);
    }
    // Not copyable, so a single object owns the removal of the variables.
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    static constexpr const char* kProxyNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"};
    static constexpr const char* kBypassNames[] = {"no_proxy", "NO_PROXY"};
};

// Returns the kind of the HTTPTransportError the call throws. If the call returns normally, the
// test is marked failed and Kind::other is returned. Exceptions of other types pass on to the test
// framework.
template <typename Call>
HTTPTransportError::Kind transportFailure(Call call)
{
    try {
        call();
    } catch (const HTTPTransportError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no transport error";
    return HTTPTransportError::Kind::other;
}

class URLSessionFetcherTest : public ::testing::Test {
protected:
    // Prefixes the fixture server's base address, so each test names only the path and query.
    HTTPRequest request(const std::string& pathAndQuery) const { return HTTPRequest(server.baseURL() + pathAndQuery); }

    LoopbackHTTPServer server;
    URLSessionFetcher fetcher;
};

TEST_F(URLSessionFetcherTest, SendsAGetAsBuilt)
{
    server.serve("GET", "/works/10.1000/x", CannedReply{.body = R"({"status":"ok"})"});
    HTTPRequest get = request("/works/10.1000/x?query.bibliographic=a%20b&rows=5");
    get.setHeader("User-Agent", "Quillbrae/1.0 (https://quillbrae.example; mailto:catalogs@quillbrae.example)");

    // A default stop token can never be stopped, so this call cannot be cancelled.
    EXPECT_EQ(fetcher.data(get, {}), R"({"status":"ok"})");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The target must arrive byte for byte, with %20 neither decoded nor encoded again.
    EXPECT_EQ(requests[0].target, "/works/10.1000/x?query.bibliographic=a%20b&rows=5");
    EXPECT_EQ(requests[0].header("User-Agent"),
              "Quillbrae/1.0 (https://quillbrae.example; mailto:catalogs@quillbrae.example)");
    // No Content-Type was set, so none may be sent, and no cookie header may appear either.
    EXPECT_EQ(requests[0].headers.count("Content-Type"), 0u);
    EXPECT_EQ(requests[0].headers.count("Cookie"), 0u);
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(URLSessionFetcherTest, SendsAPostBodyWithItsHeadersAndNoExpectPause)
{
    server.serve("POST", "/v1/messages", CannedReply{.body = "{}"});
    HTTPRequest post = request("/v1/messages");
    post.method = "POST";
    post.body = std::string(4096, 'x'); // large enough that libcurl would otherwise ask to continue
    post.setHeader("Content-Type", "application/json");
    // A secret header over plain http passes here only because the host is on loopback; the
    // refusal cases below show the same key to another host failing.
    post.setSecretHeader("Authorization", "Bearer ");

    EXPECT_EQ(fetcher.data(post, {}), "{}");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, post.body);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization").rfind("Bearer", 0), 0u);
    EXPECT_EQ(requests[0].headers.count("Expect"), 0u);
}

TEST_F(URLSessionFetcherTest, PassesOnlyStatuses200To299)
{
    struct Case {
        int status;
        std::string body;
        std::optional<std::string> returned; // absent: fails with httpStatus(status)
    };
    const Case cases[] = {
        {200, "hello", "hello"},       {200, "", ""},
        {201, "made", "made"},         {204, "", ""},
        {304, "", std::nullopt},       {404, "missing", std::nullopt},
        {500, "broken", std::nullopt},
    };
    for (const auto& c : cases) {
        // Putting the status and the body length in the path gives each case its own route, such
        // as /status/200/5 and /status/200/0.
        const std::string path = "/status/" + std::to_string(c.status) + "/" + std::to_string(c.body.size());
        server.serve("GET", path, CannedReply{.status = c.status, .body = c.body, .contentType = "text/plain"});
        // Outside 200 to 299, data() throws AcademicClientError::httpStatus with that status; 204
        // with an empty body still returns "", and 304 is not followed.
        try {
            const std::string body = fetcher.data(request(path), {});
            EXPECT_EQ(std::optional(body), c.returned) << path;
        } catch (const AcademicClientError& error) {
            // A case that expected a body fails here if data() threw instead.
            EXPECT_FALSE(c.returned) << path;
            EXPECT_EQ(error, AcademicClientError::httpStatus(c.status)) << path;
        }
    }
}

// HTTP/1.1 makes every 1xx status interim, so a peer that ends after a 199 has sent no final
// response at all: the exchange fails, and no body comes back as if it had succeeded.
TEST_F(URLSessionFetcherTest, AReplyEndingAfterA199IsAFailure)
{
    ScriptedPeer peer({{0ms, "HTTP/1.1 199 Odd\r\nContent-Length: 2\r\n\r\nhi"}});
    HTTPRequest odd(peer.baseURL() + "/odd");
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(odd, {}); }), HTTPTransportError::Kind::other);
}

TEST_F(URLSessionFetcherTest, ASilentServerHitsTheIdleTimeOut)
{
    // The held handler keeps the server silent until release().
    HeldReply held;
    server.serve("GET", "/slow", held.handler());
    HTTPRequest slow = request("/slow");
    slow.timeout = 1s;

    const auto start = Clock::now();
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(slow, {}); }), HTTPTransportError::Kind::timedOut);
    const auto elapsed = Clock::now() - start;
    // Released only after timing, so the server's handler can finish; the bounds accept 1 s to 5 s
    // for a 1-second time-out.
    held.release();
    EXPECT_GE(elapsed, 1s);
    EXPECT_LT(elapsed, 5s);
}

TEST_F(URLSessionFetcherTest, ABodyThatKeepsComingOutlastsTheTimeOut)
{
    // Five bytes arrive 400 ms apart, about 2 s in all and past the 1-second time-out, but each
    // gap is shorter than it, so no wait times out.
    std::vector<ScriptedPeer::Step> steps{{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"}};
    for (int i = 0; i < 5; ++i)
        steps.push_back({400ms, "a"});
    ScriptedPeer peer(std::move(steps));
    HTTPRequest trickle(peer.baseURL() + "/trickle");
    trickle.timeout = 1s;

    EXPECT_EQ(fetcher.data(trickle, {}), "aaaaa");
}

TEST_F(URLSessionFetcherTest, ACancelEndsTheExchangeWithinASecond)
{
    HeldReply held;
    server.serve("GET", "/slow", held.handler());
    std::stop_source stop;
    std::promise<Clock::time_point> stopped;
    // A jthread joins when it is destroyed, and it is declared after stop and stopped, so it
    // finishes before either of them is destroyed.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(300ms);
        // The time is taken just before the stop request, so latency runs from the request to the
        // fetcher's throw.
        stopped.set_value(Clock::now());
        stop.request_stop();
    });

    EXPECT_THROW((void)fetcher.data(request("/slow"), stop.get_token()), CancellationError);
    const auto latency = Clock::now() - stopped.get_future().get();
    held.release();
    EXPECT_LT(latency, 1s);
}

TEST_F(URLSessionFetcherTest, AStoppedTokenSendsNothing)
{
    std::stop_source stop;
    // Stopped before the call, so the fetcher must throw without connecting, and the server
    // records no request.
    stop.request_stop();
    EXPECT_THROW((void)fetcher.data(request("/works"), stop.get_token()), CancellationError);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionFetcherTest, FollowsARedirectUnlessTheRequestCarriesAKey)
{
    // An absolute Location pointing back to the same server.
    server.serve("GET", "/start", CannedReply{.status = 302, .headers = {{"Location", server.baseURL() + "/target"}}});
    server.serve("GET", "/target", CannedReply{.body = "arrived"});

    const HTTPResponse followed = fetcher.exchange(request("/start"), {});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    // The response carries the address after the redirect, not the one first requested.
    EXPECT_EQ(followed.url, server.baseURL() + "/target");
    // The followed redirect made two requests: /start and /target.
    ASSERT_EQ(server.requests().size(), 2u);

    HTTPRequest keyed = request("/start");
    keyed.setSecretHeader("x-api-key", "secret");
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(keyed, {}); }), HTTPTransportError::Kind::redirectRefused);

    HTTPRequest refusing = request("/start");
    refusing.redirectPolicy = RedirectPolicy::refuse;
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(refusing, {}); }), HTTPTransportError::Kind::redirectRefused);

    const auto requests = server.requests();
    // Indexes 2 and 3 are the keyed and the refusing requests; each stopped at /start and neither
    // reached /target.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].path, "/start");
    EXPECT_EQ(requests[3].path, "/start");
}

TEST_F(URLSessionFetcherTest, ARedirectLeavingHTTPIsRefused)
{
    // The fetcher speaks only http and https, so a redirect to a file URL is refused instead of
    // being followed.
    server.serve("GET", "/start", CannedReply{.status = 301, .headers = {{"Location", "file:///etc/passwd"}}});
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(request("/start"), {}); }),
              HTTPTransportError::Kind::redirectRefused);
}

TEST_F(URLSessionFetcherTest, ABodyPastTheLimitFails)
{
    // 1000 bytes is exactly at the limit and passes; 1001 is one byte past it and fails with
    // tooLarge.
    server.serve("GET", "/exact", CannedReply{.body = std::string(1000, 'x'), .contentType = "text/plain"});
    server.serve("GET", "/over", CannedReply{.body = std::string(1001, 'x'), .contentType = "text/plain"});
    HTTPRequest exact = request("/exact");
    exact.responseByteLimit = 1000;
    HTTPRequest over = request("/over");
    over.responseByteLimit = 1000;

    EXPECT_EQ(fetcher.data(exact, {}).size(), 1000u);
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(over, {}); }), HTTPTransportError::Kind::tooLarge);

    // Without a length announced, the limit still holds while the body streams in.
    ScriptedPeer peer({{0ms, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
                       {0ms, std::string(600, 'x')},
                       {50ms, std::string(401, 'x')}});
    // 600 bytes, then 401 more 50 ms later, make 1001 in all, so the limit is crossed only by the
    // second write; with Connection: close and no length, the body ends when the peer closes.
    HTTPRequest unannounced(peer.baseURL() + "/stream");
    unannounced.responseByteLimit = 1000;
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(unannounced, {}); }), HTTPTransportError::Kind::tooLarge);
}

TEST_F(URLSessionFetcherTest, RefusesBeforeSendingWhatMustNotBeSent)
{
    struct Case {
        std::string name;
        HTTPRequest request;
        HTTPTransportError::Kind kind;
    };
    std::vector<Case> cases;
    // Each case must fail before anything is sent, which the empty request log checks at the end.
    cases.push_back({"ftp scheme", HTTPRequest("ftp://127.0.0.1/file"), HTTPTransportError::Kind::invalidRequest});
    cases.push_back({"file scheme", HTTPRequest("file:///etc/passwd"), HTTPTransportError::Kind::invalidRequest});
    cases.push_back({"no scheme", HTTPRequest("127.0.0.1/works"), HTTPTransportError::Kind::invalidRequest});
    cases.push_back({"method with a space", request("/works"), HTTPTransportError::Kind::invalidRequest});
    // A space is not a token character, so a method containing one is refused.
    cases.back().request.method = "GET /x";
    cases.push_back({"header value with a line break", request("/works"), HTTPTransportError::Kind::invalidRequest});
    // CR LF inside a value would start a second header line, so the value is refused.
    cases.back().request.setHeader("User-Agent", "a\r\nX-Injected: yes");
    cases.push_back({"header name with a colon", request("/works"), HTTPTransportError::Kind::invalidRequest});
    // A colon is not a token character, so X:Y is refused as a header name.
    cases.back().request.setHeader("X:Y", "v");
    cases.push_back({"no time to wait", request("/works"), HTTPTransportError::Kind::invalidRequest});
    // A time-out must be positive; zero is refused.
    cases.back().request.timeout = 0ms;
    cases.push_back({"key over plain http to another host", HTTPRequest("http://example.invalid/v1"),
                     HTTPTransportError::Kind::secretNotProtected});
    cases.back().request.setSecretHeader("Authorization", "Bearer k");
    // The name begins like a loopback address but is a host name, so a key sent to it over plain
    // http is refused.
    cases.push_back({"key over plain http to a name beginning 127.", HTTPRequest("http://127.0.0.1.example.invalid/v1"),
                     HTTPTransportError::Kind::secretNotProtected});
    cases.back().request.setSecretHeader("x-api-key", "k");

    for (const auto& c : cases)
        EXPECT_EQ(transportFailure([&] { (void)fetcher.data(c.request, {}); }), c.kind) << c.name;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionFetcherTest, APortWithNobodyListeningCannotConnect)
{
    // Binding to port 0 and closing without listening leaves a port the system just handed out
    // with nothing listening on it.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);

    HTTPRequest closed("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/works");
    EXPECT_EQ(transportFailure([&] { (void)fetcher.data(closed, {}); }), HTTPTransportError::Kind::cannotConnect);
}

TEST_F(URLSessionFetcherTest, AKeyNeverReachesAProxyInClear)
{
    server.serve("GET", "/works", CannedReply{.body = "ok"});
    RecordingProxy proxy;
    // No bypass list is set, so only the fetcher's own rules can send the loopback hosts past the
    // proxy.
    const ProxyEnvironment environment(proxy.url());
    const std::string key = "Bearer sk-kept-from-the-proxy";
    const std::string loopbackPort = std::to_string(server.port());

    struct Case {
        std::string name;
        std::string url;
        bool keyed;
        bool reachesTheServer; // else the exchange fails at the proxy
    };
    // Both loopback names go direct, with or without a key; the https case must go to the proxy,
    // which refuses the tunnel, so that exchange fails.
    const Case cases[] = {
        {"keyed, to 127.0.0.1", "http://127.0.0.1:" + loopbackPort + "/works", true, true},
        {"keyed, to localhost", "http://localhost:" + loopbackPort + "/works", true, true},
        {"without a key, to 127.0.0.1", "http://127.0.0.1:" + loopbackPort + "/works", false, true},
        {"keyed, over https elsewhere", "https://catalog.invalid/v1/models", true, false},
    };
    for (const Case& c : cases) {
        HTTPRequest request(c.url);
        if (c.keyed)
            request.setSecretHeader("Authorization", key);
        if (c.reachesTheServer)
            EXPECT_EQ(fetcher.data(request, {}), "ok") << c.name;
        else
            EXPECT_THROW((void)fetcher.data(request, {}), HTTPTransportError) << c.name;
    }
    // Three of the four cases reached the server; the https one stopped at the proxy.
    EXPECT_EQ(server.requests().size(), 3u);
    for (const RecordedRequest& received : server.requests())
        EXPECT_EQ(received.path, "/works");
    // Only the tunnel was asked for: the host and port, never the request inside it.
    EXPECT_EQ(proxy.received().rfind("CONNECT catalog.invalid:443 HTTP/1.1\r\n", 0), 0u) << proxy.received();
    // Neither the key nor the request path appears in anything the proxy received.
    EXPECT_EQ(proxy.received().find("sk-kept-from-the-proxy"), std::string::npos);
    EXPECT_EQ(proxy.received().find("/v1/models"), std::string::npos);
}

// A document sent to a model server the user runs goes straight to the server, whatever the
// environment's proxy and no_proxy hold; the proxy sees none of it. Only a server on this computer
// can take part in a test: which other hosts are reached directly is ProxyBypass's table.
TEST_F(URLSessionFetcherTest, DocumentTextForALocalModelServerNeverMeetsTheProxy)
{
    server.serve("POST", "/v1/chat/completions", CannedReply{.body = R"({"choices":[]})"});
    RecordingProxy proxy;
    const ProxyEnvironment environment(proxy.url(), "catalog.invalid, .example.org");
    HTTPRequest post(server.baseURL() + "/v1/chat/completions", "POST");
    post.body = R"({"messages":[{"role":"user","content":"the study's unpublished findings"}]})";

    EXPECT_EQ(fetcher.data(post, {}), R"({"choices":[]})");

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, post.body);
    // Empty: the proxy received no bytes at all, not even a CONNECT.
    EXPECT_EQ(proxy.received(), "");
}

// Without a key, a request to another host goes through the proxy as the environment asks: the
// proxy above was really in the way.
TEST_F(URLSessionFetcherTest, ARequestWithoutAKeyToAnotherHostUsesTheProxy)
{
    RecordingProxy proxy;
    const ProxyEnvironment environment(proxy.url());
    // The proxy's 403 reaches data() as a status failure, which shows the request went through the
    // proxy rather than failing to connect.
    EXPECT_THROW((void)fetcher.data(HTTPRequest("http://catalog.invalid/works"), {}), AcademicClientError);
    // A plain http request through a proxy carries the absolute URL as its target, and the
    // recording starts with exactly that request line.
    EXPECT_EQ(proxy.received().rfind("GET http://catalog.invalid/works HTTP/1.1\r\n", 0), 0u) << proxy.received();
}

} // namespace
} // namespace quillbrae
