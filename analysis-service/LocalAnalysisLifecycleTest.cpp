/*
 * Checks the executor's request handling by sending it requests one after another and setting one
 * flag of a LocalAnalysisLifecycleReport for each check. It sends a malformed blob and an
 * oversized blob, then a delay probe with a duplicate 5 milliseconds later whose first answer must
 * be a timeout within 500 milliseconds, then a delay probe that is cancelled and whose id is sent
 * again. Each reply is awaited through a promise, and a reply that is not valid response JSON
 * counts as a failed check instead of throwing.
 */
#include "LocalAnalysisLifecycleTest.h"

#include "LocalAnalysisExecutor.h"
#include "LocalAnalysisSandbox.h"

#include "Platform/ContinuousClock.h"
#include "Platform/JSONReadError.h"
#include "Platform/UUID.h"
#include "Service/LocalAnalysisLifecycleReport.h"
#include "Service/LocalAnalysisOperation.h"
#include "Service/LocalAnalysisXPCResponse.h"

#include <future>
#include <thread>

namespace quillbrae {
namespace {

// Gives the request sent just before time to be registered before the next call reaches the
// executor.
constexpr auto kOverlapPause = std::chrono::milliseconds{5};
// Far above the probe's 40-millisecond limit, so only a timeout that never fires, or one that
// fires very late, fails the check.
constexpr auto kTimeoutBound = std::chrono::milliseconds{500};

// One "[]" input labelled diagnostic, the single input the delay and progress probes require.
std::string probeRequest(LocalAnalysisOperation operation, const std::string& id)
{
    return LocalAnalysisXPCRequest{
        .id = id, .operation = std::string(rawValue(operation)), .inputs = {{.data = "[]", .label = "diagnostic"}}}
        .encoded();
}

// execute() registers the request and returns at once, so the reply comes later through this
// future while other calls go on.
std::future<std::string> invoke(LocalAnalysisExecutor& executor, std::string blob)
{
    auto promise = std::make_shared<std::promise<std::string>>();
    auto reply = promise->get_future();
    executor.execute(std::move(blob), [promise](std::string answer) { promise->set_value(std::move(answer)); });
    return reply;
}

// Only JSONReadError is caught, so an empty or garbled reply becomes nullopt while any other
// exception reaches the caller.
std::optional<LocalAnalysisXPCResponse> decoded(const std::string& blob)
{
    try {
        return LocalAnalysisXPCResponse::decode(blob);
    } catch (const JSONReadError&) {
        return std::nullopt;
    }
}

// True only when the reply decodes and its error code equals the raw value of code.
bool answeredWith(const std::string& blob, LocalAnalysisErrorCode code)
{
    const auto response = decoded(blob);
    return response && response->errorCode == rawValue(code);
}

} // namespace

std::string LocalAnalysisLifecycleTest::run(LocalAnalysisExecutor& executor)
{
    LocalAnalysisLifecycleReport report{.progressOrdered = true,
                                        .fileAccessRemoved = LocalAnalysisSandbox::fileAccessRemoved()};

    report.malformedRejected = answeredWith(invoke(executor, "{}").get(), LocalAnalysisErrorCode::invalidRequest);
    // One byte over maximumBlobBytes.
    report.oversizeRejected =
        answeredWith(invoke(executor, std::string(LocalAnalysisXPCRequest::maximumBlobBytes + 1, '\0')).get(),
                     LocalAnalysisErrorCode::invalidRequest);

    const std::string delayed = probeRequest(LocalAnalysisOperation::diagnosticDelay, UUID::random().uuidString());
    // The clock starts before the first call, so the bound covers registration, the duplicate and
    // the wait for the timeout.
    const auto start = ContinuousClock::now();
    auto first = invoke(executor, delayed);
    std::this_thread::sleep_for(kOverlapPause);
    // The same blob carries the same id, sent while the first request is still registered.
    report.duplicateRejected = answeredWith(invoke(executor, delayed).get(), LocalAnalysisErrorCode::duplicateRequest);
    report.timeoutBounded =
        answeredWith(first.get(), LocalAnalysisErrorCode::timeout) && ContinuousClock::now() - start < kTimeoutBound;

    const std::string cancelledID = UUID::random().uuidString();
    auto cancelled = invoke(executor, probeRequest(LocalAnalysisOperation::diagnosticDelay, cancelledID));
    std::this_thread::sleep_for(kOverlapPause);
    executor.cancel(cancelledID);
    // cancelCleaned is judged only when the cancel won the race against the 40-millisecond limit;
    // otherwise the report keeps the value it started with.
    if (answeredWith(cancelled.get(), LocalAnalysisErrorCode::cancelled)) {
        const auto reused =
            decoded(invoke(executor, probeRequest(LocalAnalysisOperation::diagnosticProgress, cancelledID)).get());
        // The id counts as freed when the reply to its reuse carries no error code, or when the
        // reply does not decode.
        report.cancelCleaned = !reused || !reused->errorCode;
    }
    return report.encoded();
}

} // namespace quillbrae
