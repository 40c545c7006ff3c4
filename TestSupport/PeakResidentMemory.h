#pragma once

#include <functional>

#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae::testing {

// The most memory this process has held so far, in kilobytes. It only grows, so the growth across a
// call shows what the call needed beyond the peak before it.
inline long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline constexpr int kFreshMmapThreshold = 128 * 1024;

// What a call did in a child process of its own.
struct ChildMeasurement {
    long peakGrowthKilobytes = -1; // -1 when the child did not end normally
    int result = -1; // what the call returned
};

// Runs the call in a forked child and measures how far the child's peak rose above what the
// process held when it was forked (a child's peak starts there), so that no earlier peak of the
// test program hides the call's. Whatever the call needs (its input) should be made before, in
// the parent. The call returns a small result for the test to check; it must not throw.
inline ChildMeasurement measureInChild(const std::function<int()>& call)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The allocator lets its threshold for returning large blocks rise as the program frees
        // them, and then keeps what the call frees of its growing buffers; the call is measured
        // with the threshold a fresh process starts with.
        mallopt(M_MMAP_THRESHOLD, kFreshMmapThreshold);
        const long before = peakResidentKilobytes();
        ChildMeasurement measured{.result = call()};
        measured.peakGrowthKilobytes = peakResidentKilobytes() - before;
        const bool sent = write(channel[1], &measured, sizeof measured) == sizeof measured;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    ChildMeasurement measured;
    if (child < 0 || read(channel[0], &measured, sizeof measured) != sizeof measured)
        measured = {};
    close(channel[0]);
    int status = 0;
    if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        measured = {};
    return measured;
}

} // namespace quillbrae::testing
