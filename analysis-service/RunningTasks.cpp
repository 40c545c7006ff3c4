/*
 * Each Entry adds one to the count under the mutex when built and removes it when destroyed.
 * waitUntilNone blocks until the count is back at zero.
 */
#include "RunningTasks.h"

namespace quillbrae {

RunningTasks::Entry::Entry(std::shared_ptr<RunningTasks> tasks) : tasks_(std::move(tasks))
{
    std::lock_guard lock(tasks_->mutex_);
    ++tasks_->count_;
}

// The Entry's shared_ptr keeps RunningTasks alive here, even if every other owner has let go.
RunningTasks::Entry::~Entry()
{
    std::lock_guard lock(tasks_->mutex_);
    if (--tasks_->count_ == 0)
        tasks_->changed_.notify_all();
}

std::shared_ptr<RunningTasks::Entry> RunningTasks::enter()
{
    // shared_from_this requires that this RunningTasks is already owned by a shared_ptr.
    return std::make_shared<Entry>(shared_from_this());
}

void RunningTasks::waitUntilNone()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return count_ == 0; });
}

} // namespace quillbrae
