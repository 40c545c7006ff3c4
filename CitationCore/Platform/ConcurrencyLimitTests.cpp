/*
 * Tests the concurrency widths. The forms that take a processor count are checked against a table,
 * and the table threshold is checked on both sides. The forms without arguments are checked by
 * pinning a fresh thread to fewer processors, which shows that each read asks the system again.
 */
#include "Platform/ConcurrencyLimit.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>

namespace quillbrae {
namespace {

TEST(ConcurrencyLimit, WidthsFollowTheActiveProcessorCount)
{
    struct Case {
        int activeProcessors;
        int cpuWork;
        int heavyWork;
    };
    // Each row is P, max(P - 2, 2), then the smaller of that and 6; 10 gives 8 and 6, and 4 or
    // fewer gives the floor of 2.
    const Case cases[] = {
        {1, 2, 2}, {2, 2, 2},  {3, 2, 2},   {4, 2, 2},   {6, 4, 4},
        {8, 6, 6}, {10, 8, 6}, {12, 10, 6}, {16, 14, 6}, {64, 62, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConcurrencyLimit::forCPUWork(c.activeProcessors), c.cpuWork) << c.activeProcessors;
        EXPECT_EQ(ConcurrencyLimit::forHeavyWork(c.activeProcessors), c.heavyWork) << c.activeProcessors;
    }
}

TEST(ConcurrencyLimit, ASmallTableIsWorkedOnTheCallingThreadAlone)
{
    constexpr std::size_t threshold = ConcurrencyLimit::cellsWorthAPoolThread;
    // One cell below the threshold still runs on the calling thread; the threshold itself switches
    // to forCPUWork.
    for (const std::size_t cells : {std::size_t{0}, std::size_t{9}, threshold - 1})
        EXPECT_EQ(ConcurrencyLimit::forTableWork(cells), 1) << cells;
    for (const std::size_t cells : {threshold, std::size_t{2'000'000}})
        EXPECT_EQ(ConcurrencyLimit::forTableWork(cells), ConcurrencyLimit::forCPUWork()) << cells;
}

// Pins a fresh thread to the first `count` processors this process may use and reads the widths
// there, so each read must ask the system again.
std::pair<int, int> widthsWhenPinnedTo(int count)
{
    std::pair<int, int> widths{-1, -1};
    // A separate joined thread keeps the pinning off the test thread's own affinity; the widths
    // stay -1 if either affinity call fails.
    std::thread([&] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        // Takes the lowest-numbered allowed processors, at most count of them.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        }
        if (sched_setaffinity(0, sizeof pinned, &pinned) != 0)
            return;
        widths = {ConcurrencyLimit::forCPUWork(), ConcurrencyLimit::forHeavyWork()};
    }).join();
    return widths;
}

TEST(ConcurrencyLimit, ReadsTheProcessorsThisThreadMayRunOn)
{
    // One processor gives max(1 - 2, 2) = 2 for CPU work and 2 for heavy work.
    EXPECT_EQ(widthsWhenPinnedTo(1), std::make_pair(2, 2));
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // Five processors give max(3, 2) = 3 for both; this check is skipped where fewer are allowed.
    if (CPU_COUNT(&allowed) >= 5) {
        EXPECT_EQ(widthsWhenPinnedTo(5), std::make_pair(3, 3));
    }
}

} // namespace
} // namespace quillbrae
