/*
 * Turns each blocking call of LocalAnalysisBlockingClient into a QCoro task. Each method copies
 * the blocking client into a lambda, runs it through offMainThread and awaits the result. execute
 * also sends every progress event to the main thread through postToMainThread. Before it returns
 * or rethrows, execute awaits AfterPostedEvents, so queued progress reaches the handler before the
 * result. Only a LocalAnalysisError is held back until then; any other exception leaves at once.
 */
#include "Research/LocalAnalysisClient.h"

#include "Research/LocalAnalysisError.h"

#include "Foundation/MainThreadQueue.h"
#include "Foundation/OffMainThread.h"

namespace quillbrae {

LocalAnalysisClient::LocalAnalysisClient(LocalAnalysisBlockingClient calls) : calls_(std::move(calls))
{
}

QCoro::Task<TalvikContract> LocalAnalysisClient::execute(std::string operation,
                                                         std::vector<LocalAnalysisXPCInput> inputs,
                                                         ProgressHandler onProgress, std::stop_token stopToken) const
{
    // Post each event to the application object: one queue on the main thread keeps them in order.
    auto toMainThread = [onProgress = std::move(onProgress)](const TalvikProgressEvent& event) {
        postToMainThread([onProgress, event] { onProgress(event); });
    };
    // The lambda holds its own copies of everything it uses, so it does not depend on this
    // coroutine frame while it runs on another thread.
    auto work = [calls = calls_, operation = std::move(operation), inputs = std::move(inputs),
                 toMainThread = std::move(toMainThread), stopToken = std::move(stopToken)] {
        return calls.execute(operation, inputs, toMainThread, stopToken);
    };
    // The error is saved rather than handled inside the catch, because C++ forbids co_await in a
    // handler and the wait for posted events must still happen.
    std::exception_ptr failure;
    std::optional<TalvikContract> contract;
    try {
        auto running = offMainThread(std::move(work));
        contract.emplace(co_await running);
    } catch (const LocalAnalysisError&) {
        failure = std::current_exception();
    }
    // A call can finish before it is awaited; this keeps its last progress events ahead of its result.
    co_await AfterPostedEvents{};
    if (failure)
        std::rethrow_exception(failure);
    // contract is always set here: every path that left it empty either rethrew above or let its
    // exception escape.
    co_return std::move(*contract);
}

// The same pattern without progress, so there are no posted events to wait for.
QCoro::Task<bool> LocalAnalysisClient::verifyNoNetwork() const
{
    auto work = [calls = calls_] { return calls.verifyNoNetwork(); };
    auto running = offMainThread(std::move(work));
    co_return co_await running;
}

QCoro::Task<LocalAnalysisLifecycleReport> LocalAnalysisClient::verifyLifecycle() const
{
    auto work = [calls = calls_] { return calls.verifyLifecycle(); };
    auto running = offMainThread(std::move(work));
    co_return co_await running;
}

QCoro::Task<std::string> LocalAnalysisClient::diagnostic() const
{
    auto work = [calls = calls_] { return calls.diagnostic(); };
    auto running = offMainThread(std::move(work));
    co_return co_await running;
}

} // namespace quillbrae
