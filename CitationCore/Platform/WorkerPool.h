#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace quillbrae {

// The threads that bounded concurrent mappings run their transforms on, shared by the whole
// process. A job never queues behind busy threads: with no idle thread free, a new one starts. So a
// job that blocks on other jobs (a mapping whose transforms run mappings of their own) cannot starve
// the pool; how many jobs run at once is bounded by the callers' widths. Threads left idle for a
// while retire.
class WorkerPool {
public:
    static WorkerPool& shared();

    // Runs the job on a pool thread, or on the calling thread when no thread can be started.
    // The job must not throw.
    void run(std::function<void()> job);

private:
    WorkerPool() = default;
    void work(std::function<void()> job);

    std::mutex mutex_;
    std::condition_variable jobQueued_;
    std::deque<std::function<void()>> queue_;
    // Idle threads not yet promised one of the queued jobs.
    std::size_t unclaimedIdleThreads_ = 0;
};

} // namespace quillbrae
