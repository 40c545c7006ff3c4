#include "Platform/WorkerPool.h"

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

namespace quillbrae {
namespace {

constexpr auto kIdleRetirement = std::chrono::seconds{30};

} // namespace

WorkerPool& WorkerPool::shared()
{
    // Never destroyed: detached pool threads may still be waiting on it while the process exits.
    static WorkerPool* const pool = new WorkerPool;
    return *pool;
}

void WorkerPool::run(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (unclaimedIdleThreads_ > 0) {
            --unclaimedIdleThreads_;
            queue_.push_back(std::move(job));
            jobQueued_.notify_one();
            return;
        }
    }
    // Held here as well, so the job survives a thread that cannot be started.
    auto pending = std::make_shared<std::function<void()>>(std::move(job));
    try {
        std::thread([this, pending] { work(std::move(*pending)); }).detach();
    } catch (const std::system_error&) {
        // Out of threads: running it here is slower but still correct, and a caller waiting for
        // the job cannot be left hanging.
        (*pending)();
    }
}

void WorkerPool::work(std::function<void()> job)
{
    for (;;) {
        job();
        job = nullptr; // drop the job's captures before idling
        std::unique_lock lock(mutex_);
        ++unclaimedIdleThreads_;
        if (!jobQueued_.wait_for(lock, kIdleRetirement, [this] { return !queue_.empty(); })) {
            --unclaimedIdleThreads_;
            return;
        }
        job = std::move(queue_.front());
        queue_.pop_front();
    }
}

} // namespace quillbrae
