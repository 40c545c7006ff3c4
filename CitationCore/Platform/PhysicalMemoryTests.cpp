#include "Platform/PhysicalMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quillbrae {
namespace {

// The kernel's own total in /proc/meminfo ("MemTotal: <n> kB") leaves out a little more than the
// page count does, so the two agree within a few percent.
std::uint64_t memTotalBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    std::uint64_t kilobytes = 0;
    while (meminfo >> label) {
        if (label == "MemTotal:" && meminfo >> kilobytes)
            return kilobytes * 1024;
    }
    return 0;
}

TEST(PhysicalMemory, AgreesWithTheKernelsTotal)
{
    const std::uint64_t reported = physicalMemoryBytes();
    const std::uint64_t total = memTotalBytes();
    ASSERT_GT(total, 0u);
    EXPECT_GE(reported, total);
    EXPECT_LE(reported - total, reported / 20);
}

} // namespace
} // namespace quillbrae
