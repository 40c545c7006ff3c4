/*
 * Multiplies the physical page count by the page size, both from sysconf. The result is 0 when
 * either value is unavailable or not positive.
 */
#include "Platform/PhysicalMemory.h"

#include <unistd.h>

#include <limits>

namespace quillbrae {

std::uint64_t physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    const auto pageCount = static_cast<std::uint64_t>(pages);
    const auto pageBytes = static_cast<std::uint64_t>(pageSize);
    // A product past 2^64 − 1 saturates to the maximum instead of wrapping round to a small
    // number.
    if (pageCount > std::numeric_limits<std::uint64_t>::max() / pageBytes)
        return std::numeric_limits<std::uint64_t>::max();
    return pageCount * pageBytes;
}

} // namespace quillbrae
