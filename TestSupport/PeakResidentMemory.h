#pragma once

#include <sys/resource.h>

namespace quillbrae::testing {

// The most memory this process has held so far, in kilobytes. It only grows, so the growth across a
// call shows what the call needed beyond the peak before it.
inline long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace quillbrae::testing
