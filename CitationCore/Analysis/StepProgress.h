#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace quillbrae {

// Turns steps that complete in parallel, in any order, into reports in step order: step k is
// reported as soon as it and every step before it have completed, so the reports rise step by step
// while the work runs instead of arriving together at its end. Reports are made one at a time, on
// the thread whose completion allows them, so whoever receives them sees them in order.
class StepProgress {
public:
    // `report(k)` for step k, from 0 to stepCount - 1, each exactly once.
    StepProgress(std::size_t stepCount, std::function<void(std::size_t step)> report);
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    // Called from any thread, once per step.
    void complete(std::size_t step);

private:
    std::mutex mutex_;
    std::vector<bool> completed_;
    std::size_t reported_ = 0; // the steps before this one have been reported
    std::function<void(std::size_t)> report_;
};

} // namespace quillbrae
