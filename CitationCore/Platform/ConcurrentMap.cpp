#include "Platform/ConcurrentMap.h"

#include "Platform/Cancellation.h"
#include "Platform/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace quillbrae::detail {
namespace {

// Finished elements in order of completion, reported by pool threads to the waiting caller.
class CompletionLog {
public:
    explicit CompletionLog(std::size_t capacity) : failures_(capacity) { }

    // Notifies under the lock: once the caller sees the last completion it returns and destroys
    // this log, so the reporting thread must be done with it by then.
    void record(std::exception_ptr failure) noexcept
    {
        std::lock_guard lock(mutex_);
        failures_[recorded_++] = std::move(failure);
        finished_.notify_one();
    }

    // Waits for the completion with the given position; its failure, or null for a success.
    std::exception_ptr next(std::size_t position)
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return recorded_ > position; });
        return std::move(failures_[position]);
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<std::exception_ptr> failures_;
    std::size_t recorded_ = 0;
};

} // namespace

void runBoundedMapping(std::size_t count, int maxConcurrency,
                       const std::function<void(std::size_t, std::stop_token)>& runElement,
                       const std::stop_token* callerToken)
{
    if (count == 0)
        return;
    const bool cancellable = callerToken != nullptr;
    if (cancellable)
        throwIfCancelled(*callerToken);

    const std::size_t width = maxConcurrency < 1 ? 1 : static_cast<std::size_t>(maxConcurrency);
    std::stop_source group;
    // Cancelling the caller reaches running elements at once through their tokens.
    const auto stopGroup = [&group] { group.request_stop(); };
    std::optional<std::stop_callback<decltype(stopGroup)>> forwardCancellation;
    if (cancellable)
        forwardCancellation.emplace(*callerToken, stopGroup);

    CompletionLog completions(count);
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr error) {
        failure = std::move(error);
        group.request_stop();
    };

    std::size_t next = 0;
    std::size_t inFlight = 0;
    const auto startNext = [&] {
        const std::size_t index = next;
        const std::stop_token elementToken = group.get_token();
        try {
            WorkerPool::shared().run([&completions, &runElement, index, elementToken, cancellable] {
                std::exception_ptr error;
                try {
                    if (cancellable)
                        throwIfCancelled(elementToken);
                    runElement(index, elementToken);
                } catch (...) {
                    // Handed to the caller's thread, which rethrows it.
                    error = std::current_exception();
                }
                completions.record(std::move(error));
            });
        } catch (...) {
            // The element could not be handed to the pool; it fails like any other, so the ones
            // already running are still awaited.
            fail(std::current_exception());
            return;
        }
        ++next;
        ++inFlight;
    };

    while (next < std::min(count, width) && !failure)
        startNext();

    for (std::size_t position = 0; inFlight > 0; ++position) {
        std::exception_ptr error = completions.next(position);
        --inFlight;
        if (failure)
            continue;
        const bool workLeft = inFlight > 0 || next < count;
        if (error)
            fail(std::move(error));
        // With the last result in, the mapping is done: a cancellation that comes now has nothing
        // left to stop, and throwing would discard every result.
        else if (cancellable && workLeft && callerToken->stop_requested())
            fail(std::make_exception_ptr(CancellationError{}));
        else if (next < count)
            startNext();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quillbrae::detail
