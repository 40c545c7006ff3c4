#include "Platform/ConcurrentMap.h"

#include "Platform/Cancellation.h"
#include "Platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace quillbrae::detail {
namespace {

// One mapping's shared state. Each of its workers takes the next index as soon as its previous
// element is done, so elements start in input order, at most one per worker at a time, and no
// thread has to wake another between elements (a hand-off per element cost several futex calls,
// more than hashing a small file).
class Mapping {
public:
    Mapping(std::size_t count, const std::function<void(std::size_t, std::stop_token)>& runElement,
            const std::stop_token* callerToken)
        : count_(count), runElement_(runElement), callerToken_(callerToken)
    {
    }

    std::stop_source& group() { return group_; }

    // A pool job: runs elements until none is left or the mapping failed.
    void work() noexcept
    {
        const bool cancellable = callerToken_ != nullptr;
        const std::stop_token elementToken = group_.get_token();
        while (!failed_.load(std::memory_order_acquire)) {
            const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
            if (index >= count_)
                break;
            std::exception_ptr error;
            try {
                if (cancellable)
                    throwIfCancelled(elementToken);
                runElement_(index, elementToken);
            } catch (...) {
                // Handed to the caller's thread, which rethrows it.
                error = std::current_exception();
            }
            const std::size_t completed = completed_.fetch_add(1, std::memory_order_acq_rel) + 1;
            if (error)
                fail(std::move(error));
            // With the last result in, the mapping is done: a cancellation that comes now has
            // nothing left to stop, and throwing would discard every result.
            else if (cancellable && completed < count_ && callerToken_->stop_requested())
                fail(std::make_exception_ptr(CancellationError{}));
        }
        workerEnded();
    }

    void workerStarting()
    {
        std::lock_guard lock(mutex_);
        ++workers_;
    }

    // Notifies under the lock: once the caller sees the last worker done it returns and destroys
    // this mapping, so the worker must be done with it by then.
    void workerEnded() noexcept
    {
        std::lock_guard lock(mutex_);
        if (--workers_ == 0)
            allWorkersDone_.notify_one();
    }

    // Keeps the first failure in order of completion, drops later ones, and stops further starts.
    void fail(std::exception_ptr error) noexcept
    {
        {
            std::lock_guard lock(mutex_);
            if (failure_)
                return;
            failure_ = std::move(error);
            failed_.store(true, std::memory_order_release);
        }
        group_.request_stop();
    }

    // Waits for every worker that was started, then throws the failure if there was one.
    void finish()
    {
        std::unique_lock lock(mutex_);
        allWorkersDone_.wait(lock, [this] { return workers_ == 0; });
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    const std::size_t count_;
    const std::function<void(std::size_t, std::stop_token)>& runElement_;
    const std::stop_token* const callerToken_;
    std::stop_source group_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> completed_{0};
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
    std::condition_variable allWorkersDone_;
    std::size_t workers_ = 0;
    std::exception_ptr failure_;
};

} // namespace

void runBoundedMapping(std::size_t count, int maxConcurrency,
                       const std::function<void(std::size_t, std::stop_token)>& runElement,
                       const std::stop_token* callerToken)
{
    if (count == 0)
        return;
    if (callerToken)
        throwIfCancelled(*callerToken);

    const std::size_t width = maxConcurrency < 1 ? 1 : static_cast<std::size_t>(maxConcurrency);
    Mapping mapping(count, runElement, callerToken);
    // Cancelling the caller reaches running elements at once through their tokens.
    const auto stopGroup = [&mapping] { mapping.group().request_stop(); };
    std::optional<std::stop_callback<decltype(stopGroup)>> forwardCancellation;
    if (callerToken)
        forwardCancellation.emplace(*callerToken, stopGroup);

    for (std::size_t worker = 0; worker < std::min(count, width); ++worker) {
        mapping.workerStarting();
        try {
            WorkerPool::shared().run([&mapping] { mapping.work(); });
        } catch (...) {
            // The worker could not be handed to the pool; the mapping fails like on any other
            // failure, and the workers already running are still awaited.
            mapping.workerEnded();
            mapping.fail(std::current_exception());
            break;
        }
    }
    mapping.finish();
}

} // namespace quillbrae::detail
