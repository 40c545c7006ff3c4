#pragma once

#include <cstddef>

namespace quillbrae {

// The widths callers give bounded concurrent mappings. Nothing is cached: each read asks the
// system how many processors this process may run on right now.
class ConcurrencyLimit {
public:
    ConcurrencyLimit() = delete;

    // max(P - 2, 2) for P active processors: hashing and other CPU-bound work.
    static int forCPUWork();
    static int forCPUWork(int activeProcessors);

    // forCPUWork for a mapping over a table's cells, or 1 when the whole mapping goes over fewer
    // than cellsWorthAPoolThread cells: a small table is done on the calling thread before a pool
    // thread would even have started, and each thread started costs a process that exits right
    // after (the analysis service) more than the work itself.
    static constexpr std::size_t cellsWorthAPoolThread = 4096;
    static int forTableWork(std::size_t cells);

    // min(forCPUWork, 6): local text extraction and other memory-heavy work.
    static int forHeavyWork();
    static int forHeavyWork(int activeProcessors);

private:
    static int activeProcessorCount();
};

} // namespace quillbrae
