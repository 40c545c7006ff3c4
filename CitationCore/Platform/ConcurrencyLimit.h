#pragma once

namespace quillbrae {

// The widths callers give bounded concurrent mappings. Nothing is cached: each read asks the
// system how many processors this process may run on right now.
class ConcurrencyLimit {
public:
    ConcurrencyLimit() = delete;

    // max(P - 2, 2) for P active processors: hashing and other CPU-bound work.
    static int forCPUWork();
    static int forCPUWork(int activeProcessors);

    // min(forCPUWork, 6): local text extraction and other memory-heavy work.
    static int forHeavyWork();
    static int forHeavyWork(int activeProcessors);

private:
    static int activeProcessorCount();
};

} // namespace quillbrae
