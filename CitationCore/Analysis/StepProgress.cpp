#include "Analysis/StepProgress.h"

namespace quillbrae {

StepProgress::StepProgress(std::size_t stepCount, std::function<void(std::size_t step)> report)
    : completed_(stepCount, false), report_(std::move(report))
{
}

void StepProgress::complete(std::size_t step)
{
    // The reports are made under the lock: another thread's later step must not overtake them.
    std::lock_guard lock(mutex_);
    completed_[step] = true;
    while (reported_ < completed_.size() && completed_[reported_])
        report_(reported_++);
}

} // namespace quillbrae
