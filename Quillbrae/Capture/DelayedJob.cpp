/*
 * Provides the app's delayed jobs on a single-shot Qt timer. `schedule` stores the callable and
 * restarts the timer. When it times out, the stored job is taken and run. `cancel` stops the timer
 * and drops the job.
 */
#include "Capture/DelayedJob.h"

#include <QTimer>

namespace quillbrae {
namespace {

class TimerDelayedJob final : public DelayedJob {
public:
    explicit TimerDelayedJob(std::chrono::milliseconds delay)
    {
        // Single-shot, so each `schedule` gives at most one run.
        timer_.setSingleShot(true);
        timer_.setInterval(delay);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Taken out first: the job may schedule the next one.
            const auto job = std::exchange(job_, nullptr);
            // The slot is empty only if nothing was scheduled since the last run or cancel.
            if (job)
                job();
        });
    }

    void schedule(std::function<void()> job) override
    {
        job_ = std::move(job);
        // Restarting an active timer measures the delay from now again, and the stored job has
        // already replaced the old one.
        timer_.start();
    }

    void cancel() override
    {
        timer_.stop();
        job_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> job_;
};

} // namespace

DelayedJobFactory timerDelayedJobs()
{
    // Each call makes a new job with its own timer, so jobs never share a pending callable.
    return [](std::chrono::milliseconds delay) { return std::make_unique<TimerDelayedJob>(delay); };
}

} // namespace quillbrae
