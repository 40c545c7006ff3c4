#include "Platform/ConcurrencyLimit.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>

#include <sched.h>

namespace quillbrae {
namespace {

struct CPUSetDeleter {
    void operator()(cpu_set_t* set) const noexcept { CPU_FREE(set); }
};

} // namespace

int ConcurrencyLimit::forCPUWork()
{
    return forCPUWork(activeProcessorCount());
}

int ConcurrencyLimit::forCPUWork(int activeProcessors)
{
    return std::max(activeProcessors - 2, 2);
}

int ConcurrencyLimit::forTableWork(std::size_t cells)
{
    // The processors are not even counted for a small table.
    return cells < cellsWorthAPoolThread ? 1 : forCPUWork();
}

int ConcurrencyLimit::forHeavyWork()
{
    return forHeavyWork(activeProcessorCount());
}

int ConcurrencyLimit::forHeavyWork(int activeProcessors)
{
    return std::min(forCPUWork(activeProcessors), 6);
}

// The processors in this process's affinity mask (what taskset and container limits leave it),
// not merely those installed.
int ConcurrencyLimit::activeProcessorCount()
{
    // The kernel refuses masks smaller than its own, so grow until one fits.
    for (int processors = 1024; processors <= (1 << 20); processors *= 2) {
        std::unique_ptr<cpu_set_t, CPUSetDeleter> set(CPU_ALLOC(processors));
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set.get());
        if (sched_getaffinity(0, size, set.get()) == 0)
            return CPU_COUNT_S(size, set.get());
        if (errno != EINVAL)
            break;
    }
    // No mask could be read: the smallest width is the safe answer.
    return 1;
}

} // namespace quillbrae
