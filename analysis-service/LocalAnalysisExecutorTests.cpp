/*
 * Drives the executor through its public calls, mostly through the testing helpers execute,
 * outcome and requestBlob, and checks each reply's error name or decoded contract together with
 * the progress fractions a ProgressRecorder collected. The fixture gives each test a fresh
 * executor tied to that recorder, and its destructor waits for every task that executor started.
 * Tests whose result hangs on whether a delay probe times out before some other event run their
 * body inside playWhileTheDelayProbeTimesOutFirst. Such a body returns false when the events came
 * in the other order, and true after it has checked the outcome.
 */
#include "LocalAnalysisExecutor.h"

#include "LocalAnalysisServiceTesting.h"

#include "Analysis/TalvikContractDecoder.h"
#include "Platform/UUID.h"
#include "Service/LocalAnalysisLifecycleReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <iterator>
#include <thread>

namespace quillbrae {
namespace {

using testing::execute;
using testing::outcome;
using testing::requestBlob;
using Operation = LocalAnalysisOperation;

// A fresh random UUID for each request, so two requests share an id only where a test means them
// to and the duplicate rule never fires by chance.
std::string newID()
{
    return UUID::random().uuidString();
}

class LocalAnalysisExecutorTest : public ::testing::Test {
protected:
    // The task set is fetched before the reset because runningTasks() needs a live executor, while
    // the set is a shared_ptr that outlives it; tasks still running after the reset answer with an
    // empty blob, and waitUntilNone blocks until they are all done.
    ~LocalAnalysisExecutorTest() override
    {
        // No task of one test may run on into the next.
        const auto tasks = executor->runningTasks();
        executor.reset();
        tasks->waitUntilNone();
    }

    std::shared_ptr<testing::ProgressRecorder> progress = std::make_shared<testing::ProgressRecorder>();
    // Members are initialised in declaration order, so progress exists when make runs; make takes
    // a weak_ptr, so the fixture's shared_ptr is what keeps the recorder alive.
    std::shared_ptr<LocalAnalysisExecutor> executor = LocalAnalysisExecutor::make(progress);
};

// One rule case: name is streamed into the failure message, and expected is the outcome name the
// reply must carry.
struct RuleCase {
    std::string_view name;
    std::string blob;
    std::string_view expected;
};

// Concatenates count copies of text; a count of zero or less gives an empty string.
std::string repeated(std::string_view text, int count)
{
    std::string result;
    for (int index = 0; index < count; ++index)
        result += text;
    return result;
}

// Each failing case breaks exactly one rule, and the passing cases sit right at a boundary, so a
// rule that is too strict or too loose shows up as a wrong outcome.
TEST_F(LocalAnalysisExecutorTest, AppliesTheRequestRulesInOrder)
{
    // A minimal input that passes the size and label rules, so cases built from it differ only in
    // how many inputs they carry.
    const LocalAnalysisXPCInput empty{.data = "[]", .label = "x"};
    const RuleCase cases[] = {
        {"malformed", "{}", "invalidRequest"},
        {"not JSON", "profile", "invalidRequest"},
        {"version 2",
         R"({"contractVersion":2,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","operation":"profile","inputs":[{"data":"W10=","label":"x"}]})",
         "invalidRequest"},
        {"id not a UUID", requestBlob(Operation::profile, "not-a-uuid"), "invalidRequest"},
        {"operation in another case", requestBlob("Profile", newID()), "invalidRequest"},
        {"unknown operation", requestBlob("summarize", newID()), "invalidRequest"},
        {"compare with one input", requestBlob(Operation::compare, newID(), {empty}), "invalidRequest"},
        {"profile with two inputs", requestBlob(Operation::profile, newID(), {empty, empty}), "invalidRequest"},
        {"profile without inputs", requestBlob(Operation::profile, newID(), {}), "invalidRequest"},
        {"progress probe with two inputs", requestBlob(Operation::diagnosticProgress, newID(), {empty, empty}),
         "invalidRequest"},
        {"label of 513 characters",
         requestBlob(Operation::profile, newID(), {{.data = "[]", .label = std::string(513, 'a')}}), "invalidRequest"},
        {"label of 512 characters",
         requestBlob(Operation::profile, newID(), {{.data = "[]", .label = std::string(512, 'a')}}), "result"},
        {"label of 512 characters of two code points each",
         requestBlob(Operation::profile, newID(), {{.data = "[]", .label = repeated("e\xCC\x81", 512)}}), "result"},
        {"lower-case id", requestBlob(Operation::profile, "0f8fad5b-d9cb-469f-a165-70867728950e"), "result"},
        {"compare with two inputs", requestBlob(Operation::compare, newID(), {empty, empty}), "result"},
    };
    // Each reply is awaited with get() before the next case is sent, and each id is fresh, so no
    // case is ever answered as a duplicate of another.
    for (const auto& c : cases)
        EXPECT_EQ(outcome(execute(*executor, c.blob).get()), c.expected) << c.name;
}

// Calls validateRequest on decoded requests directly, so inputs at the size limit are tested
// without encoding and decoding a blob of that size.
TEST(LocalAnalysisExecutorRules, LimitsEachInputAndAllInputsTogether)
{
    constexpr std::size_t limit = LocalAnalysisXPCRequest::maximumInputBytes;
    // Builds a request whose inputs are all spaces of the given sizes; profile gets one input and
    // compare gets two, so only the size rules decide each case.
    const auto request = [](std::string_view operation, std::vector<std::size_t> sizes) {
        LocalAnalysisXPCRequest result{.id = newID(), .operation = std::string(operation)};
        for (const std::size_t size : sizes)
            result.inputs.push_back({.data = std::string(size, ' '), .label = "x"});
        return result;
    };
    struct LimitCase {
        std::string_view name;
        LocalAnalysisXPCRequest request;
        bool valid;
    };
    // Worked numbers: two inputs of limit/2 sum to the limit, or to limit - 1 when the limit is
    // odd, so they pass; two of limit/2 + 1 sum to limit + 1 or limit + 2, over the limit although
    // each input is within it.
    const LimitCase cases[] = {
        {"one input at the limit", request("profile", {limit}), true},
        {"one input over the limit", request("profile", {limit + 1}), false},
        {"two inputs at the limit together", request("compare", {limit / 2, limit / 2}), true},
        {"two inputs each within, together over", request("compare", {limit / 2 + 1, limit / 2 + 1}), false},
        {"a second input over the limit", request("compare", {0, limit + 1}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalAnalysisExecutor::validateRequest(c.request), c.valid) << c.name;
}

TEST_F(LocalAnalysisExecutorTest, AnswersTheProfileAndTheComparisonWithTheirContracts)
{
    const LocalAnalysisXPCInput left{.data = R"([{"score":1,"name":"a"},{"score":3,"name":"b"}])",
                                     .label = "before.json"};
    const LocalAnalysisXPCInput right{.data = R"([{"score":2},{"score":4}])", .label = "after.json"};

    const auto profile =
        LocalAnalysisXPCResponse::decode(execute(*executor, requestBlob(Operation::profile, newID(), {left})).get());
    ASSERT_TRUE(profile.result);
    EXPECT_EQ(TalvikContractDecoder::decode(*profile.result).kind(), TalvikContractKind::datasetProfile);
    EXPECT_NE(profile.result->find("before.json"), std::string::npos);
    // The recorder keeps every fraction since the fixture was built, and only the profile has run
    // so far, so these fractions are the profile's alone: rising and ending at 1.0.
    const auto fractions = progress->fractions();
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);

    const auto comparison = LocalAnalysisXPCResponse::decode(
        execute(*executor, requestBlob(Operation::compare, newID(), {left, right})).get());
    ASSERT_TRUE(comparison.result);
    const auto contract = TalvikContractDecoder::decode(*comparison.result);
    EXPECT_EQ(contract.kind(), TalvikContractKind::datasetComparison);
    // Re-encoding the decoded contract gives exactly the bytes that were sent, so the reply
    // carries the contract in its canonical form.
    EXPECT_EQ(contract.canonicalJSON(), *comparison.result);
}

TEST_F(LocalAnalysisExecutorTest, AnswersAnAnalyzerFailureAsAnalysisFailed)
{
    // Three records texts that fail in different ways: JSON cut short, an object where rows are
    // expected, and a bare string; each must come back as analysisFailed.
    for (const std::string_view records : {"{", R"({"not":"rows"})", "\"text\""})
        EXPECT_EQ(
            outcome(execute(*executor,
                            requestBlob(Operation::profile, newID(), {{.data = std::string(records), .label = "x"}}))
                        .get()),
            "analysisFailed")
            << records;
}

TEST_F(LocalAnalysisExecutorTest, SendsAContractUpToTheResultLimitAndRefusesOneByteMore)
{
    const std::string atLimit(LocalAnalysisExecutor::maximumResultBytes, 'c');
    // successReply is called directly, so its text need not be a contract: only its length is
    // compared with maximumResultBytes.
    EXPECT_EQ(LocalAnalysisXPCResponse::decode(LocalAnalysisExecutor::successReply(atLimit)).result, atLimit);
    try {
        LocalAnalysisExecutor::successReply(atLimit + "c");
        // Reached only when successReply returned instead of throwing.
        ADD_FAILURE() << "sent";
    } catch (const LocalAnalysisExecutor::ServiceFailure& failure) {
        EXPECT_EQ(failure.code(), LocalAnalysisErrorCode::resultTooLarge);
    }
}

TEST_F(LocalAnalysisExecutorTest, TimesTheDelayProbeOutAfterItsProgress)
{
    testing::playWhileTheDelayProbeTimesOutFirst([&] {
        // The count is taken before this round, so only the fractions this probe sends are
        // compared.
        const std::size_t reported = progress->fractions().size();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(outcome(execute(*executor, requestBlob(Operation::diagnosticDelay, newID())).get()), "timeout");
        // Far below the probe's own 2-second wait: the 40-millisecond limit answered.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{1});
        const std::vector<double> fractions = progress->fractions();
        if (fractions.size() == reported)
            return false; // the probe had not started yet
        // Only the probe's start, 0.1, may arrive: the 40-millisecond limit answers before the
        // probe can report anything later.
        EXPECT_EQ(std::vector<double>(fractions.begin() + reported, fractions.end()), std::vector<double>{0.1});
        return true;
    });
}

TEST_F(LocalAnalysisExecutorTest, SendsTheProgressProbeFilteredThenItsContract)
{
    EXPECT_EQ(outcome(execute(*executor, requestBlob(Operation::diagnosticProgress, newID())).get()), "result");
    EXPECT_EQ(progress->fractions(), (std::vector<double>{0.1, 0.5, 1.0}));
}

TEST_F(LocalAnalysisExecutorTest, AnswersADuplicateAtOnceAndLeavesTheFirstRunning)
{
    testing::playWhileTheDelayProbeTimesOutFirst([&] {
        const std::string blob = requestBlob(Operation::diagnosticDelay, newID());
        auto first = execute(*executor, blob);
        const std::string second = outcome(execute(*executor, blob).get());
        // If the first request has already been answered, the second may have arrived after its id
        // was freed, so this round proves nothing and is rejected.
        if (first.wait_for(std::chrono::seconds{0}) == std::future_status::ready)
            return false;
        EXPECT_EQ(second, "duplicateRequest");
        EXPECT_EQ(outcome(first.get()), "timeout");
        return true;
    });
}

// Both ids pass the rules, since lower-case ids are accepted, and both requests run at the same
// time; both are answered timeout and neither duplicateRequest, so the table compares ids as exact
// strings.
TEST_F(LocalAnalysisExecutorTest, TellsIDsApartByLetterCase)
{
    const std::string id = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    std::string lower = id;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto upperReply = execute(*executor, requestBlob(Operation::diagnosticDelay, id));
    auto lowerReply = execute(*executor, requestBlob(Operation::diagnosticDelay, lower));
    EXPECT_EQ(outcome(upperReply.get()), "timeout");
    EXPECT_EQ(outcome(lowerReply.get()), "timeout");
}

TEST_F(LocalAnalysisExecutorTest, CancelsByIDAndFreesTheID)
{
    testing::playWhileTheDelayProbeTimesOutFirst([&] {
        const std::string id = newID();
        executor->cancel(newID()); // not registered: nothing happens
        // execute() has stored the running task when it returns.
        auto reply = execute(*executor, requestBlob(Operation::diagnosticDelay, id));
        // If the 40-millisecond limit answered before this cancel arrived, the reply is timeout
        // and the round is rejected.
        executor->cancel(id);
        const std::string answer = outcome(reply.get());
        if (answer == "timeout")
            return false;
        EXPECT_EQ(answer, "cancelled");
        // Reusing the cancelled id gets a result rather than duplicateRequest, so the cancel
        // removed the id from the table.
        EXPECT_EQ(outcome(execute(*executor, requestBlob(Operation::diagnosticProgress, id)).get()), "result");
        return true;
    });
}

TEST_F(LocalAnalysisExecutorTest, CancelsARequestWhoseCancelRacesItsRegistration)
{
    // The cancel keeps coming from another thread from before the request exists until it is
    // answered, so it lands in every window: before registration (ignored), between registration
    // and the task being stored, and while it runs. The answer is "cancelled", unless the machine
    // is so busy that the cancelling thread did not run within the probe's 40-millisecond limit.
    int cancelled = 0;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const std::string id = newID();
        std::atomic<bool> answered = false;
        // Spins on cancel for this id until the main thread sets answered after the reply, so
        // every window of the request's life is covered.
        std::thread canceller([&] {
            while (!answered.load())
                executor->cancel(id);
        });
        const std::string reply = outcome(execute(*executor, requestBlob(Operation::diagnosticDelay, id)).get());
        answered = true;
        canceller.join();
        EXPECT_TRUE(reply == "cancelled" || reply == "timeout") << round << ": " << reply;
        cancelled += reply == "cancelled" ? 1 : 0;
    }
    // Allows up to half the rounds to time out on a loaded machine, while a cancel that never wins
    // still fails.
    EXPECT_GE(cancelled, kRounds / 2);
}

TEST_F(LocalAnalysisExecutorTest, CancelsEveryRequestWhenTheConnectionEnds)
{
    testing::playWhileTheDelayProbeTimesOutFirst([&] {
        const std::string first = newID();
        const std::string second = newID();
        auto firstReply = execute(*executor, requestBlob(Operation::diagnosticDelay, first));
        auto secondReply = execute(*executor, requestBlob(Operation::diagnosticDelay, second));
        // Both probes are still within their 40-millisecond limit unless a reply below says
        // timeout, in which case the round is rejected.
        executor->cancelAllRequests();
        const std::string firstAnswer = outcome(firstReply.get());
        const std::string secondAnswer = outcome(secondReply.get());
        if (firstAnswer == "timeout" || secondAnswer == "timeout")
            return false;
        EXPECT_EQ(firstAnswer, "cancelled");
        EXPECT_EQ(secondAnswer, "cancelled");
        // Reusing the first id succeeds, so cancelAllRequests also emptied the table.
        EXPECT_EQ(outcome(execute(*executor, requestBlob(Operation::diagnosticProgress, first)).get()), "result");
        return true;
    });
}

TEST_F(LocalAnalysisExecutorTest, AnswersWithAnEmptyBlobOnceTheExecutorIsGone)
{
    auto reply = execute(*executor, requestBlob(Operation::diagnosticDelay, newID()));
    const auto tasks = executor->runningTasks();
    // The delay probe is still running when the last reference goes, so its task finds the
    // executor gone and answers with an empty blob.
    executor.reset();
    EXPECT_EQ(reply.get(), "");
    tasks->waitUntilNone();
    // The fixture's destructor dereferences executor, so a new one has to be in place before the
    // test ends.
    executor = LocalAnalysisExecutor::make(progress);
}

TEST_F(LocalAnalysisExecutorTest, AnswersTheDiagnosticAndNetworkProbes)
{
    std::string text;
    // text is read right after the call, so the test expects the reply to arrive before diagnostic
    // returns; it is diagnosticPrefix followed by a version.
    executor->diagnostic([&](std::string answer) { text = std::move(answer); });
    EXPECT_EQ(text, "quillbrae-local/1.0.0");

    // This test process has no sandbox: the loopback connect fails another way, or succeeds.
    std::optional<bool> refused;
    executor->verifyNoNetwork([&](bool answer) { refused = answer; });
    EXPECT_EQ(refused, false);
}

TEST_F(LocalAnalysisExecutorTest, PassesItsOwnLifecycleTest)
{
    // The lambda copies only the pointer, so every copy of it fulfils the same promise; the reply
    // comes back through the future because the lifecycle check blocks while its own requests run.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto reply = promise->get_future();
    executor->verifyLifecycle([promise](std::string blob) { promise->set_value(std::move(blob)); });
    const auto report = LocalAnalysisLifecycleReport::decode(reply.get());
    // This test process runs outside the service's sandbox.
    EXPECT_EQ(report, testing::passedLifecycleReport(false));
    // The two delayed probes report their start (0.1) unless they are refused or cancelled before
    // they begin, and when, depends on the machine's load; the probe of ordered progress reports
    // 0.1, 0.5 and 1.0 in that order.
    const std::vector<double> fractions = progress->fractions();
    std::vector<double> pastTheStart;
    std::ranges::copy_if(fractions, std::back_inserter(pastTheStart), [](double fraction) { return fraction != 0.1; });
    EXPECT_EQ(pastTheStart, (std::vector<double>{0.5, 1.0}));
    // One 0.1 comes from the progress probe and each of the two delayed probes adds at most one,
    // which gives between one and three.
    const auto starts = std::ranges::count(fractions, 0.1);
    EXPECT_GE(starts, 1);
    EXPECT_LE(starts, 3);
    // The first start recorded comes before the progress probe's 0.5.
    EXPECT_LT(std::ranges::find(fractions, 0.1), std::ranges::find(fractions, 0.5));
}

} // namespace
} // namespace quillbrae
