/*
 * Tests the blocking client that runs each local-analysis call on a service link made by a
 * factory, and the error type that client throws. Most tests use a ScriptedClient, whose factory
 * hands out scripted links that record every frame the client sent into one shared ReceivedFrames.
 * A test can therefore check both what came back and what went out. executeError reduces a call to
 * the LocalAnalysisError kind it threw, or to nothing on success, so table cases compare outcomes
 * in one check. Other tests run real child processes that are killed or stopped, then count open
 * descriptors and unreaped children to show that calls leave nothing behind.
 */
#include "Research/LocalAnalysisBlockingClient.h"

#include "LocalAnalysisTestPeers.h"
#include "Research/LocalAnalysisError.h"
#include "Research/LocalAnalysisServiceProcess.h"

#include "Analysis/LocalDatasetAnalyzer.h"
#include "Platform/Base64.h"
#include "Platform/UUID.h"
#include "Service/LocalAnalysisXPCRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>

namespace quillbrae {
namespace {

using namespace std::chrono_literals;
using ErrorKind = LocalAnalysisError::Kind;

// Produces the canonical JSON of a real dataset profile, so a reply built from it carries a
// contract the client must accept.
std::string profileContractJSON()
{
    return LocalDatasetAnalyzer::profile(R"([{"value":1},{"value":3}])", "fixture.json", [](double) {}, {})
        .canonicalJSON();
}

// A success reply holds the contract, Base64-encoded, under "result". Tests use it wherever the
// reply's content is not what they check.
std::string successReply()
{
    return R"({"result":")" + base64Encoded(profileContractJSON()) + R"("})";
}

// A client whose every call is answered by a new scripted service thread.
struct ScriptedClient {
    // Members are initialized in declaration order, so received and opened exist before client
    // takes the factory. The factory captures this, so its count and frames belong to this object.
    explicit ScriptedClient(ScriptedServiceLink::Script script, LocalAnalysisBlockingClient::TimeLimits limits = {})
        : received(std::make_shared<ReceivedFrames>()),
          client(
              [this, script = std::move(script)] {
                  // Counts each link the client asks for, which lets tests prove that a refused or
                  // pre-cancelled call never started the service.
                  ++opened;
                  return std::make_unique<ScriptedServiceLink>(script, received);
              },
              limits)
    {
    }

    // Shared by every link the factory creates, so the frames of all calls on this client pile up
    // here in the order they arrived.
    std::shared_ptr<ReceivedFrames> received;
    std::atomic<int> opened{0};
    LocalAnalysisBlockingClient client;
};

// Returns the kind of the LocalAnalysisError the call threw, or nullopt when it returned a
// contract. Any other exception type escapes and fails the test.
std::optional<ErrorKind> executeError(const LocalAnalysisBlockingClient& client,
                                      const std::vector<LocalAnalysisXPCInput>& inputs = kOneInput,
                                      std::stop_token stopToken = {})
{
    try {
        client.execute(
            "profile", inputs, [](const TalvikProgressEvent&) {}, std::move(stopToken));
    } catch (const LocalAnalysisError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// Counts the entries of /proc/self/fd, which is Linux-only. The iterator's own open descriptor is
// in every count, so comparing two counts still holds.
std::size_t openDescriptorCount()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// Each of the six kinds must have three things: its bare raw name, a what() of
// "LocalAnalysisError." plus that name, and the sentence the user is shown.
TEST(LocalAnalysisError, HasItsMessageAndItsCaseName)
{
    struct Case {
        ErrorKind kind;
        std::string_view name;
        std::string_view description;
    };
    const Case cases[] = {
        {ErrorKind::unavailable, "unavailable", "Local analysis is unavailable."},
        {ErrorKind::invalidRequest, "invalidRequest", "The dataset could not be analyzed safely."},
        {ErrorKind::duplicateRequest, "duplicateRequest", "That analysis is already running."},
        {ErrorKind::timeout, "timeout", "Local analysis timed out."},
        {ErrorKind::cancelled, "cancelled", "The analysis was cancelled."},
        {ErrorKind::invalidResult, "invalidResult", "Local analysis returned an unreadable result."},
    };
    for (const auto& c : cases) {
        const LocalAnalysisError error(c.kind);
        EXPECT_EQ(rawValue(error.kind()), c.name);
        EXPECT_EQ(error.what(), "LocalAnalysisError." + std::string(c.name));
        EXPECT_EQ(error.description(), c.description) << c.name;
    }
}

// Each case gets a fresh client. A result is taken even when an errorCode comes with it. The codes
// resultTooLarge and analysisFailed collapse to invalidResult. Codes match case-sensitively, so
// "Timeout" counts as unknown.
TEST(LocalAnalysisBlockingClient, MapsTheServiceReplyToAContractOrAnError)
{
    struct Case {
        std::string_view name;
        std::string reply;
        std::optional<ErrorKind> expected; // absent: the contract
    };
    const std::string contract64 = base64Encoded(profileContractJSON());
    // The "result not a contract" case encodes "{}", which is valid JSON and valid Base64 but not
    // a profile, so the client must check the decoded contract itself.
    const Case cases[] = {
        {"result", successReply(), std::nullopt},
        {"result wins over a code", R"({"errorCode":"timeout","result":")" + contract64 + R"("})", std::nullopt},
        {"neither field", "{}", ErrorKind::invalidResult},
        {"invalidRequest", R"({"errorCode":"invalidRequest"})", ErrorKind::invalidRequest},
        {"duplicateRequest", R"({"errorCode":"duplicateRequest"})", ErrorKind::duplicateRequest},
        {"timeout", R"({"errorCode":"timeout"})", ErrorKind::timeout},
        {"cancelled", R"({"errorCode":"cancelled"})", ErrorKind::cancelled},
        {"resultTooLarge", R"({"errorCode":"resultTooLarge"})", ErrorKind::invalidResult},
        {"analysisFailed", R"({"errorCode":"analysisFailed"})", ErrorKind::invalidResult},
        {"an unknown code", R"({"errorCode":"Timeout"})", ErrorKind::invalidResult},
        {"not JSON", "not json", ErrorKind::invalidResult},
        {"an empty reply", "", ErrorKind::invalidResult},
        {"result not Base64", R"({"result":"***"})", ErrorKind::invalidResult},
        {"result not a contract", R"({"result":")" + base64Encoded("{}") + R"("})", ErrorKind::invalidResult},
    };
    for (const auto& c : cases) {
        ScriptedClient scripted(answering(c.reply));
        EXPECT_EQ(executeError(scripted.client), c.expected) << c.name;
    }
}

// Exactly one execute frame must go out. Its body must decode to contract version 1, with the
// operation and inputs unchanged.
TEST(LocalAnalysisBlockingClient, SendsOneVersionedRequestWithANewUpperCaseID)
{
    ScriptedClient scripted(answering(successReply()));
    const TalvikContract contract = scripted.client.execute("profile", kOneInput, [](const TalvikProgressEvent&) {});
    EXPECT_EQ(contract.kind(), TalvikContractKind::datasetProfile);

    const auto frames = scripted.received->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, LocalAnalysisFrameKind::execute);
    const auto request = LocalAnalysisXPCRequest::decode(frames[0].body);
    EXPECT_EQ(request.contractVersion, 1);
    EXPECT_EQ(request.operation, "profile");
    EXPECT_EQ(request.inputs, kOneInput);
    // The ID must be 36 characters and equal to its own form after a round trip through
    // UUID::parse and uuidString, so any other spelling fails.
    ASSERT_EQ(request.id.size(), 36u);
    EXPECT_EQ(request.id, UUID::parse(request.id)->uuidString());
}

TEST(LocalAnalysisBlockingClient, PassesProgressOnInOrderAndUnchanged)
{
    ScriptedClient scripted(answering(successReply(), {0.0, 0.5, 0.999, 1.0}));
    std::vector<TalvikProgressEvent> events;
    scripted.client.execute("compare", kOneInput, [&](const TalvikProgressEvent& event) { events.push_back(event); });
    const std::vector<TalvikProgressEvent> expected{
        {"progress", "compare", 0.0, "Analyzing locally"},
        {"progress", "compare", 0.5, "Analyzing locally"},
        {"progress", "compare", 0.999, "Analyzing locally"},
        {"progress", "compare", 1.0, "Analysis complete"},
    };
    EXPECT_EQ(events, expected);
}

// There are three ways past the limits. The first is one input over maximumInputBytes. The second
// is two inputs, each just over half: with a limit of 10, each holds 6 and together they hold 12.
// The third is a label alone as long as maximumBlobBytes.
TEST(LocalAnalysisBlockingClient, RefusesOversizedInputsBeforeStartingTheService)
{
    const std::string half(LocalAnalysisXPCRequest::maximumInputBytes / 2 + 1, 'x');
    const std::string whole(LocalAnalysisXPCRequest::maximumInputBytes + 1, 'x');
    const std::string hugeLabel(LocalAnalysisXPCRequest::maximumBlobBytes, 'x');
    const std::vector<std::vector<LocalAnalysisXPCInput>> requests{
        {{.data = whole, .label = "one"}},
        {{.data = half, .label = "a"}, {.data = half, .label = "b"}},
        {{.data = "[]", .label = hugeLabel}},
    };
    for (std::size_t index = 0; index < requests.size(); ++index) {
        ScriptedClient scripted(answering(successReply()));
        EXPECT_EQ(executeError(scripted.client, requests[index]), ErrorKind::invalidRequest) << index;
        // The refusal must come before the factory runs, so no service process is ever started for
        // an oversized request.
        EXPECT_EQ(scripted.opened.load(), 0) << index;
    }
}

// The stop is requested before the call starts, so the client must throw cancelled without opening
// a link.
TEST(LocalAnalysisBlockingClient, ACallCancelledBeforeItsRequestWentOutSendsNothing)
{
    ScriptedClient scripted(answering(successReply()));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(executeError(scripted.client, kOneInput, stop.get_token()), ErrorKind::cancelled);
    EXPECT_EQ(scripted.opened.load(), 0);
}

// The script reads the request, signals, then reads until the client closes the connection. The
// canceller stops only after that signal, so the cancel lands while the call is waiting.
TEST(LocalAnalysisBlockingClient, CancellingAWaitingCallTellsTheServiceAndEndsAtOnce)
{
    std::promise<void> requestArrived;
    ScriptedClient scripted([&requestArrived](ScriptedServiceEnd& service) {
        service.receive();
        requestArrived.set_value();
        service.receiveUntilClosed();
    });
    std::stop_source stop;
    std::thread canceller([&] {
        requestArrived.get_future().wait();
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(executeError(scripted.client, kOneInput, stop.get_token()), ErrorKind::cancelled);
    canceller.join();
    // Far below the call's time limit: nothing waited for the service.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

    const auto frames = scripted.received->frames();
    // Exactly two frames must go out: the execute, then a cancel whose body is the ID decoded from
    // that execute.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].kind, LocalAnalysisFrameKind::cancel);
    EXPECT_EQ(frames[1].body, LocalAnalysisXPCRequest::decode(frames[0].body).id);
}

// The silent script never replies, so the 200 ms limits alone must end both the execute call and
// the diagnostic call, each as timeout.
TEST(LocalAnalysisBlockingClient, APeerThatNeverAnswersEndsTheCallAtItsTimeLimit)
{
    const auto silent = [](ScriptedServiceEnd& service) { service.receiveUntilClosed(); };
    LocalAnalysisBlockingClient::TimeLimits limits{.execute = 200ms, .verifyLifecycle = 200ms, .quickCall = 200ms};
    ScriptedClient scripted(silent, limits);
    EXPECT_EQ(executeError(scripted.client), ErrorKind::timeout);
    try {
        scripted.client.diagnostic();
        ADD_FAILURE() << "the diagnostic returned";
    } catch (const LocalAnalysisError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::timeout);
    }
}

// The factory publishes the child's pid, and the killer thread polls until it is set. It then
// waits 50 ms and sends SIGKILL. A dead peer must give unavailable, not timeout.
TEST(LocalAnalysisBlockingClient, AKilledPeerMakesTheCallUnavailable)
{
    std::atomic<pid_t> peer{0};
    LocalAnalysisBlockingClient client([&peer] {
        auto link = std::make_unique<SilentProcessLink>();
        peer = link->processID();
        return link;
    });
    std::thread killer([&peer] {
        while (peer == 0)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        kill(peer, SIGKILL);
    });
    EXPECT_EQ(executeError(client), ErrorKind::unavailable);
    killer.join();
}

// SIGSTOP leaves the process alive but unresponsive, so only the 300 ms limit can end the call,
// and it must end as timeout.
TEST(LocalAnalysisBlockingClient, AStoppedPeerEndsTheCallAtItsTimeLimit)
{
    LocalAnalysisBlockingClient client(
        [] {
            auto link = std::make_unique<SilentProcessLink>();
            kill(link->processID(), SIGSTOP);
            return link;
        },
        {.execute = 300ms, .verifyLifecycle = 300ms, .quickCall = 300ms});
    EXPECT_EQ(executeError(client), ErrorKind::timeout);
}

// A sequence counts as ordered only when it has at least three values, never falls, contains no
// NaN and ends at exactly 1.0. A repeated 0.5 is allowed; 0.6 then 0.4 is not.
TEST(LocalAnalysisBlockingClient, ProgressIsOrderedOnlyForThreeOrMoreRisingFractionsEndingAtOne)
{
    struct Case {
        std::vector<double> fractions;
        bool ordered;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{0.0, 0.5, 1.0}, true},       {{0.0, 1.0}, false},      {{0.0, 0.5, 0.5, 1.0}, true},
        {{0.0, 0.6, 0.4, 1.0}, false}, {{0.0, 0.5, 0.9}, false}, {{}, false},
        {{0.0, nan, 1.0}, false},      {{nan, 0.5, 1.0}, false}, {{0.0, 0.5, nan}, false},
        {{0.1, 0.5, 0.4, 1.0}, false},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(LocalAnalysisBlockingClient::progressOrdered(cases[index].fractions), cases[index].ordered) << index;
}

// The service's report claims every check passed. The client must replace the sixth field,
// progressOrdered, with its own verdict on the fractions that reached it. Two fractions or none
// make it false, while the other six fields pass through.
TEST(LocalAnalysisBlockingClient, RecomputesProgressOrderFromWhatReachedTheApp)
{
    const std::string allTrue = LocalAnalysisLifecycleReport{true, true, true, true, true, true, true}.encoded();
    struct Case {
        std::vector<double> progress;
        bool ordered;
    };
    const Case cases[] = {{{0.0, 0.5, 1.0}, true}, {{0.5, 1.0}, false}, {{}, false}};
    for (const auto& c : cases) {
        ScriptedClient scripted(answering(allTrue, c.progress));
        const auto report = scripted.client.verifyLifecycle();
        EXPECT_EQ(report, (LocalAnalysisLifecycleReport{true, true, true, true, true, c.ordered, true}))
            << c.progress.size();
    }
}

// The reply names only five of the report's keys. A missing key must make the reply invalidResult
// rather than default to false.
TEST(LocalAnalysisBlockingClient, RefusesALifecycleReportWithoutAllItsKeys)
{
    ScriptedClient scripted(answering(
        R"({"duplicateRejected":true,"timeoutBounded":true,"cancelCleaned":true,"malformedRejected":true,"progressOrdered":true})"));
    try {
        scripted.client.verifyLifecycle();
        ADD_FAILURE() << "the report was accepted";
    } catch (const LocalAnalysisError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::invalidResult);
    }
}

// The diagnostic text must come back exactly as sent, requested by a diagnostic frame.
// verifyNoNetwork reads a one-byte reply: 1 gives true and 0 gives false.
TEST(LocalAnalysisBlockingClient, ReturnsTheDiagnosticAndTheNetworkAnswerAsSent)
{
    ScriptedClient diagnostic(answering("quillbrae-local/1.0.0"));
    EXPECT_EQ(diagnostic.client.diagnostic(), "quillbrae-local/1.0.0");
    EXPECT_EQ(diagnostic.received->frames().at(0).kind, LocalAnalysisFrameKind::diagnostic);

    ScriptedClient refused(answering(std::string(1, '\1')));
    EXPECT_TRUE(refused.client.verifyNoNetwork());
    ScriptedClient allowed(answering(std::string(1, '\0')));
    EXPECT_FALSE(allowed.client.verifyNoNetwork());
}

// One warm-up round opens anything opened once per program. Then a hundred rounds each make one
// scripted call and one call the real service refuses. After that, the descriptor count must match
// the warm-up count.
TEST(LocalAnalysisBlockingClient, LeavesNoDescriptorOrProcessBehindAfterAHundredCalls)
{
    ScriptedClient scripted(answering(successReply(), {0.5, 1.0}));
    // The real service, which closes the connection unanswered: this test program is not its app.
    const LocalAnalysisBlockingClient refused(
        [] { return LocalAnalysisServiceProcess::start(QUILLBRAE_SERVICE_EXECUTABLE); });
    // Warm-up, so that anything opened once per program is open before counting.
    scripted.client.execute("profile", kOneInput, [](const TalvikProgressEvent&) {});
    EXPECT_EQ(executeError(refused), ErrorKind::unavailable);

    const std::size_t before = openDescriptorCount();
    for (int call = 0; call < 100; ++call) {
        scripted.client.execute("profile", kOneInput, [](const TalvikProgressEvent&) {});
        ASSERT_EQ(executeError(refused), ErrorKind::unavailable) << call;
    }
    EXPECT_EQ(openDescriptorCount(), before);
    // errno is cleared first, so the ECHILD check can only reflect this waitpid. ECHILD means no
    // child process remains, whether running or unreaped.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A path that does not exist must throw unavailable instead of returning a link.
TEST(LocalAnalysisServiceProcess, ReportsAServiceThatCannotBeStartedAsUnavailable)
{
    try {
        LocalAnalysisServiceProcess::start("/nonexistent/libexec/quillbrae/QuillbraeLocalAnalysis");
        ADD_FAILURE() << "a missing service started";
    } catch (const LocalAnalysisError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::unavailable);
    }
}

} // namespace
} // namespace quillbrae
