#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace quillbrae {

// Counts the service's tasks that are still running, so that the process ends only after the
// last of them has stopped: a task may outlive the executor that started it.
class RunningTasks : public std::enable_shared_from_this<RunningTasks> {
public:
    // Held by one running task; the task counts until this is destroyed.
    class Entry {
    public:
        explicit Entry(std::shared_ptr<RunningTasks> tasks);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        std::shared_ptr<RunningTasks> tasks_;
    };

    std::shared_ptr<Entry> enter();
    void waitUntilNone();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t count_ = 0;
};

} // namespace quillbrae
