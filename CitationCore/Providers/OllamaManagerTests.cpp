/*
 * Checks OllamaManager against a loopback HTTP server that serves canned, streamed, stalled or cut
 * replies on Ollama's paths, using the real URLSession fetcher and line streamer. The fixture
 * records every pull progress and can filter the requests the server received by path.
 * EnsureLoadedTest counts /api/ps checks on the server and replaces sleeping with a recorder, so
 * budgets of minutes run instantly and the exact sequence of waits can be compared.
 */
#include "Providers/OllamaManager.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReader.h"
#include "Platform/URLSessionFetcher.h"
#include "Platform/URLSessionLineStreamer.h"
#include "Providers/OllamaManagerError.h"

#include "LoopbackHTTPServer.h"
#include "ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::LoopbackHTTPServer;
using testing::RecordedRequest;
using testing::StreamedReply;
using Ending = StreamedReply::Ending;

// The User-Agent header value produced from providerTestContact.
constexpr std::string_view kUserAgent = "Quillbrae/1.0 (https://lab.example.net; mailto:me@example.net)";
// The reason pull gives when a stream closes without success.
constexpr std::string_view kEndedEarly = "The download ended before Ollama reported success.";

OllamaManager managerFor(const std::string& baseURL)
{
    return OllamaManager(std::make_shared<URLSessionFetcher>(), std::make_shared<URLSessionLineStreamer>(), baseURL,
                         testing::providerTestContact());
}

// The root address of a port where nothing listens any more.
std::string closedServerURL()
{
    LoopbackHTTPServer gone;
    return gone.baseURL();
}

// server is declared before manager, so it is constructed first and its baseURL is ready when
// manager is initialised.
class OllamaManagerTest : public ::testing::Test {
protected:
    void servePull(StreamedReply reply) { server.serve("POST", "/api/pull", std::move(reply)); }

    void pull(std::string_view model = "qwen3:8b", std::stop_token stopToken = {})
    {
        manager.pull(
            model, [&](const PullProgress& progress) { reported.push_back(progress); }, stopToken);
    }

    std::vector<RecordedRequest> requestsTo(std::string_view path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    LoopbackHTTPServer server;
    OllamaManager manager = managerFor(server.baseURL());
    std::vector<PullProgress> reported;
};

// Returns the thrown OllamaManagerError. If nothing was thrown, it records a test failure and
// returns a placeholder so that later comparisons can still run.
OllamaManagerError pullFailure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OllamaManagerError& error) {
        return error;
    }
    ADD_FAILURE() << "no OllamaManagerError";
    return OllamaManagerError::pullFailed("");
}

// Only the downloading line carries both counts, so only it has a fraction (50/200 = 0.25). The
// lone "\n" part is an empty line and is skipped without a report.
TEST_F(OllamaManagerTest, APullReportsEveryProgressLineUntilSuccess)
{
    servePull(StreamedReply{
        .parts = {
            "{\"status\":\"pulling manifest\"}\n",
            "{\"status\":\"downloading\",\"digest\":\"sha256:6a0746a1ec1a\",\"completed\":50,\"total\":200}\n",
            "\n",
            "{\"status\":\"success\"}\n",
        }});
    pull();
    const std::vector<PullProgress> expected{{"pulling manifest", std::nullopt, std::nullopt},
                                             {"downloading", 50, 200},
                                             {"success", std::nullopt, std::nullopt}};
    EXPECT_EQ(reported, expected);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].fraction(), std::nullopt);
    EXPECT_EQ(reported[1].fraction(), 0.25);
    EXPECT_EQ(reported[2].fraction(), std::nullopt);

    const auto sent = requestsTo("/api/pull");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // A POST carries Content-Length and Content-Type in addition to the headers of a GET.
    EXPECT_EQ(sent[0].headerNames(),
              (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].header("User-Agent"), kUserAgent);
    EXPECT_EQ(parseJSON(sent[0].body), parseJSON(R"({"model":"qwen3:8b","stream":true})"));
}

// "verifying" is no JSON and [1,2] is no object, so both are skipped. On the writing line the
// error is an object and is ignored, "12" is text so completed is absent, and 4.9e2 gives 490. The
// next line has no status and gives "" with 7.9 cut to 7. The padded success line ends the pull,
// and the line after it is never read.
TEST_F(OllamaManagerTest, APullSkipsWhatIsNoProgressObjectAndStopsAtSuccess)
{
    // After "success" the server would keep the connection open: the pull must not wait for it.
    servePull(StreamedReply{
        .parts =
            {
                "verifying\n",
                "[1,2]\n",
                "{\"status\":\"writing\",\"error\":{\"code\":1},\"completed\":\"12\",\"total\":4.9e2}\r\n",
                "{\"completed\":7.9,\"total\":10}\n",
                "   {\"status\":\"success\"}  \t\n",
                "{\"status\":\"after success\"}\n",
            },
        .ending = Ending::stall});
    pull();
    const std::vector<PullProgress> expected{
        {"writing", std::nullopt, 490}, {"", 7, 10}, {"success", std::nullopt, std::nullopt}};
    EXPECT_EQ(reported, expected);
}

// The error is the second line, so the success after it is never reached and only the first
// progress is reported.
TEST_F(OllamaManagerTest, AnErrorLineFailsThePullWithOllamasText)
{
    servePull(StreamedReply{.parts = {"{\"status\":\"pulling manifest\"}\n{\"error\":\"pull model manifest: file does "
                                      "not exist\"}\n{\"status\":\"success\"}\n"}});
    const auto error = pullFailure([&] { pull("no-such-model"); });
    EXPECT_EQ(error, OllamaManagerError::pullFailed("pull model manifest: file does not exist"));
    EXPECT_EQ(error.errorDescription(), "Ollama couldn't download the model: pull model manifest: file does not exist");
    EXPECT_EQ(reported, (std::vector<PullProgress>{{"pulling manifest", std::nullopt, std::nullopt}}));
}

// The second stream's only line is "Success" with no newline. It is still read and reported, but
// its case differs, so the pull fails.
TEST_F(OllamaManagerTest, APullThatEndsWithoutSuccessFails)
{
    for (const auto& parts : {std::vector<std::string>{"{\"status\":\"downloading\",\"completed\":1,\"total\":2}\n"},
                              std::vector<std::string>{"{\"status\":\"Success\"}"}}) {
        reported.clear();
        servePull(StreamedReply{.parts = parts});
        EXPECT_EQ(pullFailure([&] { pull(); }), OllamaManagerError::pullFailed(std::string(kEndedEarly))) << parts[0];
        EXPECT_EQ(reported.size(), 1u);
    }
}

// A 500 status fails before any body line is read, so the success line in the body is never
// reported.
TEST_F(OllamaManagerTest, AFailingStatusEndsThePullBeforeAnyProgress)
{
    servePull(StreamedReply{.status = 500, .parts = {"{\"status\":\"success\"}\n"}});
    try {
        pull();
        ADD_FAILURE() << "a 500 answer did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(500));
    }
    EXPECT_TRUE(reported.empty());
}

// The complete first line is reported; the cut inside the second reaches the caller as the
// transport error.
TEST_F(OllamaManagerTest, AStreamCutMidLineFailsWithTheTransportError)
{
    servePull(
        StreamedReply{.parts = {"{\"status\":\"pulling manifest\"}\n{\"status\":\"downlo"}, .ending = Ending::cut});
    EXPECT_THROW(pull(), HTTPTransportError);
    EXPECT_EQ(reported, (std::vector<PullProgress>{{"pulling manifest", std::nullopt, std::nullopt}}));
}

// The stop is requested from inside the handler, while the server stays silent after its only
// line.
TEST_F(OllamaManagerTest, CancellingDuringAPullStopsIt)
{
    // The server reports once and then falls silent, as during a long download.
    servePull(StreamedReply{.parts = {"{\"status\":\"downloading\",\"completed\":1,\"total\":100}\n"},
                            .ending = Ending::stall});
    std::stop_source stop;
    EXPECT_THROW(manager.pull(
                     "qwen3:8b",
                     [&](const PullProgress& progress) {
                         reported.push_back(progress);
                         stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(OllamaManagerTest, APullFromAServerThatIsNotRunningFails)
{
    const OllamaManager offline = managerFor(closedServerURL());
    try {
        offline.pull("qwen3:8b", [&](const PullProgress& progress) { reported.push_back(progress); }, {});
        ADD_FAILURE() << "no server answered";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::cannotConnect);
    }
}

// "name" 7 is no string but "model" matches. Tagged or differently cased names fail the exact
// match, and a bare string entry invalidates the whole list.
TEST_F(OllamaManagerTest, IsLoadedLooksForTheExactNameInTheRunningModels)
{
    struct Case {
        std::string_view body;
        bool loaded;
    };
    constexpr Case cases[] = {
        {R"({"models":[{"name":"llama3.1:8b","model":"llama3.1:8b","size_vram":5000}]})", true},
        {R"({"models":[{"name":"other","model":"llama3.1:8b"}]})", true},
        {R"({"models":[{"name":7,"model":"llama3.1:8b"}]})", true},
        {R"({"models":[{"name":"llama3.1:8b:latest"},{"model":"Llama3.1:8b"}]})", false},
        {R"({"models":[{"name":"x"},"llama3.1:8b"]})", false}, // not a list of objects
        {R"({"models":[]})", false},
        {R"({"models":{"name":"llama3.1:8b"}})", false},
        {R"({"running":[{"name":"llama3.1:8b"}]})", false},
        {R"([{"name":"llama3.1:8b"}])", false},
        {"llama3.1:8b", false},
    };
    for (const auto& c : cases) {
        server.serve("GET", "/api/ps", CannedReply{.body = std::string(c.body)});
        EXPECT_EQ(manager.isLoaded("llama3.1:8b", {}), c.loaded) << c.body;
    }
    // No ":latest" tag is added to the name looked for.
    server.serve("GET", "/api/ps", CannedReply{.body = R"({"models":[{"name":"llama3.1:latest"}]})"});
    EXPECT_FALSE(manager.isLoaded("llama3.1", {}));
    server.serve("GET", "/api/ps", CannedReply{.status = 500, .body = R"({"models":[{"name":"llama3.1:8b"}]})"});
    EXPECT_FALSE(manager.isLoaded("llama3.1:8b", {}));
    EXPECT_FALSE(managerFor(closedServerURL()).isLoaded("llama3.1:8b", {}));

    // The first request is the one from the table's first case.
    const auto sent = requestsTo("/api/ps").at(0);
    EXPECT_EQ(sent.method, "GET");
    // A GET carries Content-Type as well, but no Content-Length.
    EXPECT_EQ(sent.headerNames(), (std::set<std::string>{"Accept", "Content-Type", "Host", "User-Agent"}));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("User-Agent"), kUserAgent);
}

class EnsureLoadedTest : public OllamaManagerTest {
protected:
    // The running-model list shows the model from the given check on (counting from 1), or never.
    void modelRunsFromCheck(int firstLoadedCheck)
    {
        // checks counts every /api/ps request on the server; a firstLoadedCheck of 0 or less never
        // reports the model. Example: 3 answers "not loaded" to checks 1 and 2 and "loaded" from
        // check 3 on.
        server.serve("GET", "/api/ps", [this, firstLoadedCheck](const RecordedRequest&) {
            const bool loaded = ++checks >= firstLoadedCheck && firstLoadedCheck > 0;
            return CannedReply{.body = loaded ? R"({"models":[{"name":"qwen3:8b"}]})" : R"({"models":[]})"};
        });
    }

    // A warm-up whose connection is dropped before an answer, as when Ollama gives up on it.
    void warmUpIsDropped() { server.serve("POST", "/api/generate", StreamedReply{.ending = Ending::cut}); }

    // The sleep only records the wait and returns at once, so waits of seconds cost no time.
    void ensureLoaded(std::chrono::milliseconds budget, std::chrono::milliseconds pollEvery,
                      std::stop_token stopToken = {})
    {
        manager.ensureLoaded(
            "qwen3:8b", budget, pollEvery,
            [this](std::chrono::milliseconds wait, std::stop_token) { slept.push_back(wait); }, stopToken);
    }

    // Atomic because the reply handler may run on the server's thread while the test reads the
    // count.
    std::atomic<int> checks = 0;
    std::vector<std::chrono::milliseconds> slept;
};

// The very first check finds the model, so no POST is sent and nothing sleeps.
TEST_F(EnsureLoadedTest, AModelAlreadyLoadedNeedsNoWarmUp)
{
    modelRunsFromCheck(1);
    ensureLoaded(600s, 3s);
    EXPECT_TRUE(requestsTo("/api/generate").empty());
    EXPECT_TRUE(slept.empty());
}

// checks stays at 1 because a successful warm-up is not followed by another check.
TEST_F(EnsureLoadedTest, ASuccessfulWarmUpLoadsTheModel)
{
    modelRunsFromCheck(0);
    server.serve("POST", "/api/generate",
                 CannedReply{.body = R"({"model":"qwen3:8b","response":"","done":true,"done_reason":"load"})"});
    ensureLoaded(600s, 3s);
    const auto sent = requestsTo("/api/generate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJSON(sent[0].body), parseJSON(R"({"model":"qwen3:8b","prompt":"","keep_alive":"30m"})"));
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].header("User-Agent"), kUserAgent);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(slept.empty());
}

// A 404 warm-up is no transport error, so it ends the call without any polling.
TEST_F(EnsureLoadedTest, AWarmUpAnsweredWithAnErrorStatusFailsAtOnce)
{
    modelRunsFromCheck(0);
    server.serve("POST", "/api/generate",
                 CannedReply{.status = 404, .body = R"({"error":"model 'qwen3:8b' not found"})"});
    try {
        ensureLoaded(600s, 3s);
        ADD_FAILURE() << "a 404 warm-up did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(404));
    }
    EXPECT_TRUE(slept.empty());
    EXPECT_EQ(checks, 1);
}

// 10s polled every 3s gives waits of 3, 3, 3 and 1; the sixth check then finds the budget spent.
TEST_F(EnsureLoadedTest, ADroppedWarmUpIsWaitedForWithinTheBudget)
{
    modelRunsFromCheck(0);
    warmUpIsDropped();
    try {
        ensureLoaded(10s, 3s);
        ADD_FAILURE() << "a model that never ran was taken as loaded";
    } catch (const OllamaManagerError& error) {
        EXPECT_EQ(error, OllamaManagerError::modelLoadTimedOut("qwen3:8b"));
    }
    EXPECT_EQ(slept, (std::vector<std::chrono::milliseconds>{3s, 3s, 3s, 1s}));
    EXPECT_EQ(checks, 1 + 5); // one before the warm-up, five while waiting
}

// Check 1 comes before the warm-up, check 2 fails and leads to one 3s sleep, and check 3 finds the
// model.
TEST_F(EnsureLoadedTest, WaitingEndsWhenTheModelShowsUp)
{
    modelRunsFromCheck(3);
    warmUpIsDropped();
    ensureLoaded(600s, 3s);
    EXPECT_EQ(slept, (std::vector<std::chrono::milliseconds>{3s}));
    EXPECT_EQ(checks, 3);
}

// Each case resets the counters and serves the handlers again. Exactly two checks are expected:
// one before the warm-up and one in the loop before failing.
TEST_F(EnsureLoadedTest, ANothingBudgetOrPollIntervalChecksOnceMore)
{
    struct Case {
        std::chrono::milliseconds budget;
        std::chrono::milliseconds pollEvery;
    };
    constexpr Case cases[] = {{0s, 3s}, {-1s, 3s}, {10s, 0s}, {10s, -3s}};
    for (const auto& c : cases) {
        checks = 0;
        slept.clear();
        modelRunsFromCheck(0);
        warmUpIsDropped();
        EXPECT_THROW(ensureLoaded(c.budget, c.pollEvery), OllamaManagerError)
            << c.budget.count() << " " << c.pollEvery.count();
        EXPECT_TRUE(slept.empty());
        EXPECT_EQ(checks, 2);
    }
}

// A refused connection cannot mean a model is loading, so the error is rethrown without polling.
TEST_F(EnsureLoadedTest, ARefusedWarmUpFailsAtOnce)
{
    const OllamaManager offline = managerFor(closedServerURL());
    try {
        offline.ensureLoaded("qwen3:8b", 600s, 3s,
                             [this](std::chrono::milliseconds wait, std::stop_token) { slept.push_back(wait); }, {});
        ADD_FAILURE() << "no server answered";
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(error.kind(), HTTPTransportError::Kind::cannotConnect);
    }
    EXPECT_TRUE(slept.empty());
}

// The stop comes during the first sleep. The next check only answers false, and the cancellation
// check after it throws.
TEST_F(EnsureLoadedTest, CancellingWhileWaitingStops)
{
    modelRunsFromCheck(0);
    warmUpIsDropped();
    std::stop_source stop;
    EXPECT_THROW(manager.ensureLoaded(
                     "qwen3:8b", 600s, 3s,
                     [&](std::chrono::milliseconds wait, std::stop_token) {
                         slept.push_back(wait);
                         stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_EQ(slept.size(), 1u);

    // With a stop already requested, the call throws before any warm-up is sent.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(ensureLoaded(600s, 3s, stopped.get_token()), CancellationError);
}

// The sleep's own exception reaches the caller unchanged, not wrapped or turned into a time-out.
TEST_F(EnsureLoadedTest, AFailingSleepEndsTheWait)
{
    modelRunsFromCheck(0);
    warmUpIsDropped();
    struct SleepFailed { };
    EXPECT_THROW(manager.ensureLoaded("qwen3:8b", 600s, 3s,
                                      [](std::chrono::milliseconds, std::stop_token) { throw SleepFailed{}; }, {}),
                 SleepFailed);
}

// keep_alive must be the number 0, not text.
TEST_F(OllamaManagerTest, UnloadAsksToKeepTheModelForNoTime)
{
    server.serve("POST", "/api/generate", CannedReply{.body = R"({"done":true,"done_reason":"unload"})"});
    manager.unload("qwen3:8b", {});
    const auto sent = requestsTo("/api/generate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJSON(sent[0].body), parseJSON(R"({"model":"qwen3:8b","keep_alive":0})"));
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");

    server.serve("POST", "/api/generate", CannedReply{.status = 500, .body = "{}"});
    try {
        manager.unload("qwen3:8b", {});
        ADD_FAILURE() << "a 500 answer did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(500));
    }
}

TEST_F(OllamaManagerTest, IsRunningWhenTheModelListAnswers)
{
    // Only the status matters, so a body that is not JSON still counts as running.
    server.serve("GET", "/api/tags", CannedReply{.body = "not even JSON"});
    EXPECT_TRUE(manager.isRunning({}));
    server.serve("GET", "/api/tags", CannedReply{.status = 500, .body = "{}"});
    EXPECT_FALSE(manager.isRunning({}));
    EXPECT_FALSE(managerFor(closedServerURL()).isRunning({}));
    const auto sent = requestsTo("/api/tags").at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("User-Agent"), kUserAgent);
}

TEST(OllamaManager, PathsGoAfterTheBaseAddress)
{
    LoopbackHTTPServer server;
    server.serve("GET", "/ollama/api/tags", CannedReply{.body = "{}"});
    // Both forms of the base address, with and without a trailing slash, must reach the same path.
    EXPECT_TRUE(managerFor(server.baseURL() + "/ollama/").isRunning({}));
    EXPECT_TRUE(managerFor(server.baseURL() + "/ollama").isRunning({}));
    EXPECT_EQ(OllamaManager::defaultBaseURL, "http://127.0.0.1:11434");
}

TEST(OllamaManagerError, MessagesNameTheModelOrOllamasReason)
{
    EXPECT_EQ(OllamaManagerError::modelLoadTimedOut("qwen3:8b").errorDescription(),
              "The local model qwen3:8b didn't finish loading in time \u2014 it may still be loading. Wait a minute "
              "and try again.");
    EXPECT_EQ(OllamaManagerError::pullFailed(std::string(kEndedEarly)).errorDescription(),
              "Ollama couldn't download the model: The download ended before Ollama reported success.");
    // The payloads are equal but the kinds differ, so the errors are not equal.
    EXPECT_NE(OllamaManagerError::pullFailed("qwen3:8b"), OllamaManagerError::modelLoadTimedOut("qwen3:8b"));
}

} // namespace
} // namespace quillbrae
