#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quillbrae {

// One job run once on the main thread after a fixed delay, which can be replaced or cancelled
// before it runs: the drop shelf's reveal of a hovering drag and its close after an abandoned one.
// The owner destroys it with itself, so a job never outlives what it would act on.
class DelayedJob {
public:
    virtual ~DelayedJob() = default;

    // Runs `job` once the delay has passed from now; a job still pending is cancelled first.
    virtual void schedule(std::function<void()> job) = 0;
    // Forgets the pending job, if any.
    virtual void cancel() = 0;
};

// Makes the delayed jobs of one delay. The app's run on timers; tests run them when they choose.
using DelayedJobFactory = std::function<std::unique_ptr<DelayedJob>(std::chrono::milliseconds delay)>;

// Jobs on a single-shot timer of the main thread's event loop.
DelayedJobFactory timerDelayedJobs();

} // namespace quillbrae
