#include "Platform/ConcurrentMap.h"

#include "Platform/Cancellation.h"
#include "Platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace quillbrae::detail {
namespace {

// One mapping's shared state. Each of its workers takes the next index as soon as its previous
// element is done, so elements start in input order, at most one per worker at a time, and no
// thread has to wake another between elements (a hand-off per element cost several futex calls,
// more than hashing a small file).
//
// The calling thread is one of the workers, and the others join one after another: the caller
// asks the pool for one helper, and each helper that finds an element to run asks for the next,
// up to the width. A mapping of a few short elements is then done before a pool thread has even
// been scheduled (on a busy machine that takes milliseconds) and has started one thread at most;
// the caller does not wait for helpers that come late: they hold the state, and find nothing left
// to claim once the caller has closed the mapping.
class Mapping : public std::enable_shared_from_this<Mapping> {
public:
    Mapping(std::size_t count, std::size_t width, const std::function<void(std::size_t, std::stop_token)>& runElement,
            const std::stop_token* callerToken)
        : count_(count), helpers_(std::min(count, width) - 1), runElement_(runElement), callerToken_(callerToken)
    {
    }

    // Asks the pool for one more helper while elements are left to claim and the width allows.
    void addHelper() noexcept
    {
        if (next_.load(std::memory_order_acquire) >= count_)
            return;
        std::size_t asked = helpersAsked_.load(std::memory_order_relaxed);
        do {
            if (asked >= helpers_)
                return;
        } while (!helpersAsked_.compare_exchange_weak(asked, asked + 1, std::memory_order_relaxed));
        try {
            WorkerPool::shared().run([mapping = shared_from_this()] { mapping->work(Role::helper); });
        } catch (...) {
            // The helper could not be handed to the pool; the mapping fails like on any other
            // failure, and the elements already running are still awaited.
            fail(std::current_exception());
        }
    }

    std::stop_source& group() { return group_; }

    // Runs elements until none is left or the mapping failed. The element function and the
    // caller's token are used only for claimed elements, which the caller waits for.
    enum class Role { caller, helper };

    void work(Role role) noexcept
    {
        const bool cancellable = callerToken_ != nullptr;
        const std::stop_token elementToken = group_.get_token();
        bool announced = role == Role::caller;
        while (!failed_.load(std::memory_order_acquire)) {
            const std::size_t index = next_.fetch_add(1, std::memory_order_acq_rel);
            if (index >= count_)
                break;
            if (!announced) {
                addHelper();
                announced = true;
            }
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
            // Counted once its failure, if any, is recorded: the caller may return right after.
            settled_.fetch_add(1, std::memory_order_acq_rel);
            settled_.notify_all();
        }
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

    // On the caller's thread, once its own work is done: no element starts after this; waits for
    // the elements claimed before it, then throws the failure if there was one.
    void finish()
    {
        // Every later claim gets an index past the end.
        const std::size_t claimed = std::min(next_.fetch_add(count_, std::memory_order_acq_rel), count_);
        for (std::size_t settled = settled_.load(std::memory_order_acquire); settled != claimed;
             settled = settled_.load(std::memory_order_acquire))
            settled_.wait(settled, std::memory_order_acquire);
        std::lock_guard lock(mutex_);
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    const std::size_t count_;
    const std::size_t helpers_;
    const std::function<void(std::size_t, std::stop_token)>& runElement_;
    const std::stop_token* const callerToken_;
    std::stop_source group_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> helpersAsked_{0};
    std::atomic<std::size_t> completed_{0};
    std::atomic<std::size_t> settled_{0};
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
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
    const auto mapping = std::make_shared<Mapping>(count, width, runElement, callerToken);
    // Cancelling the caller reaches running elements at once through their tokens.
    const auto stopGroup = [&mapping] { mapping->group().request_stop(); };
    std::optional<std::stop_callback<decltype(stopGroup)>> forwardCancellation;
    if (callerToken)
        forwardCancellation.emplace(*callerToken, stopGroup);

    mapping->addHelper();
    mapping->work(Mapping::Role::caller);
    mapping->finish();
}

} // namespace quillbrae::detail
