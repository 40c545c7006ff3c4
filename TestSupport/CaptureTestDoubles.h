#pragma once
// Test-only: the drop shelf's delayed jobs run by the test, and a file dialog answered by it.

#include "Capture/CaptureFileChoosing.h"
#include "Capture/DelayedJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillbrae::testing {

// Delayed jobs that wait for the test instead of a timer. Must outlive nothing: the jobs belong to
// the objects that asked for them.
class ManualDelayedJobs {
public:
    class Job final : public DelayedJob {
    public:
        explicit Job(std::chrono::milliseconds delay) : delay(delay) { }
        void schedule(std::function<void()> job) override { pending = std::move(job); }
        void cancel() override { pending = nullptr; }

        const std::chrono::milliseconds delay;
        std::function<void()> pending;
    };

    DelayedJobFactory factory()
    {
        return [this](std::chrono::milliseconds delay) {
            auto job = std::make_unique<Job>(delay);
            jobs_.push_back(job.get());
            return job;
        };
    }

    // The newest job of `delay`.
    Job& job(std::chrono::milliseconds delay) const
    {
        for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
            if ((*it)->delay == delay)
                return **it;
        throw std::logic_error("no delayed job of that delay was made");
    }
    bool isPending(std::chrono::milliseconds delay) const { return bool(job(delay).pending); }
    // Runs the pending job of `delay` as its timer would.
    void run(std::chrono::milliseconds delay) const
    {
        auto pending = std::exchange(job(delay).pending, nullptr);
        ASSERT_TRUE(pending) << "nothing pending";
        pending();
    }

private:
    std::vector<Job*> jobs_;
};

// Answers the file dialog at once with what the test chose; an empty answer is a cancel.
class ScriptedFileChooser final : public CaptureFileChoosing {
public:
    QCoro::Task<QList<QUrl>> chooseFiles() override
    {
        ++asked;
        co_return answer;
    }

    QList<QUrl> answer;
    int asked = 0;
};

} // namespace quillbrae::testing
