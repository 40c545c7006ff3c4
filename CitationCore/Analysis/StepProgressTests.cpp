/*
 * Checks StepProgress two ways. First, a table of single-threaded completion orders, each paired
 * with the steps that every completion should report. Second, eight threads complete 400 steps in
 * shuffled order, and the collected reports must come out as 0 to 399.
 */
#include "Analysis/StepProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quillbrae {
namespace {

// One scenario: the order in which steps complete, and for each completion the steps it should
// report; `reported` has one entry per completion.
struct CompletionCase {
    std::string name;
    std::vector<std::size_t> completions;
    // The steps reported by each completion, in the order of the completions.
    std::vector<std::vector<std::size_t>> reported;
};

TEST(StepProgress, ReportsEachStepOnceEveryStepBeforeItHasCompleted)
{
    const CompletionCase cases[] = {
        {"in order", {0, 1, 2}, {{0}, {1}, {2}}},
        {"backwards", {2, 1, 0}, {{}, {}, {0, 1, 2}}},
        {"a late first step", {1, 2, 0, 3}, {{}, {}, {0, 1, 2}, {3}}},
        {"a gap closed later", {0, 2, 3, 1, 4}, {{0}, {}, {}, {1, 2, 3}, {4}}},
    };
    for (const CompletionCase& c : cases) {
        std::vector<std::size_t> reports;
        StepProgress progress{c.completions.size(), [&](std::size_t step) { reports.push_back(step); }};
        for (std::size_t index = 0; index < c.completions.size(); ++index) {
            // Cleared before each completion so the comparison sees only what that completion
            // triggered. For example, in "a gap closed later", completing 1 after 0, 2 and 3
            // reports {1, 2, 3}.
            reports.clear();
            progress.complete(c.completions[index]);
            EXPECT_EQ(reports, c.reported[index]) << c.name << ", completion " << index;
        }
    }
}

TEST(StepProgress, ReportsInStepOrderWhenStepsCompleteOnManyThreads)
{
    constexpr std::size_t kSteps = 400;
    constexpr std::size_t kThreads = 8;
    std::vector<std::size_t> order(kSteps);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed makes the shuffle the same on every run, so a failure can be reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937{5});

    // Written only by the reports, which the progress makes one at a time.
    std::vector<std::size_t> reports;
    StepProgress progress{kSteps, [&](std::size_t step) { reports.push_back(step); }};
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            // Thread t takes indices t, t+8, t+16 and so on, so the threads together complete
            // every step exactly once, as `complete` requires.
            for (std::size_t index = thread; index < kSteps; index += kThreads)
                progress.complete(order[index]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<std::size_t> expected(kSteps);
    std::iota(expected.begin(), expected.end(), 0);
    // The joins make the report writes visible here. Any reordering across threads would show up
    // as a mismatch.
    EXPECT_EQ(reports, expected);
}

} // namespace
} // namespace quillbrae
