#pragma once

// Peers that are Python libraries (pandas, from Debian's python3-pandas), and the peak memory of
// both sides of a table comparison. A Python peer is timed inside its interpreter, from after the
// interpreter has started and imported the library to the end of the work, as a fresh process of
// ours is timed from its first call: neither side pays for starting a program.

#include "CommandTiming.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillbrae::bench {

// The Debian interpreter, the one python3-pandas installs into.
inline constexpr char kPython[] = "/usr/bin/python3";

// Whether that interpreter can import `module`.
bool pythonModuleAvailable(const std::string& module);

// What one run took, and the most memory its process held (its peak resident set).
struct MeasuredRun {
    RunTime time;
    double peakMiB = 0;
};

// Runs `work` (Python statements; `sys` and the modules of `imports` are imported before the clock
// starts, and sys.argv[1:] are `arguments`) in a new interpreter. Throws std::runtime_error when it
// fails.
MeasuredRun runPythonWork(const std::string& imports, const std::string& work,
                          const std::vector<std::string>& arguments);

// timeFirstCallInFreshProcess for a task that ends by writing its process's peak memory
// (writePeakResidentMemory) to the file named by its last argument, which this adds.
MeasuredRun timeFreshProcessWithPeak(const std::string& task, std::vector<std::string> arguments,
                                     const std::filesystem::path& peakFile);

// For such a task: writes the peak memory of this process to the file named by the last argument.
void writePeakResidentMemory(const std::vector<std::string>& arguments);

// Median of per-pair values and of their ratios, for the peak-memory counters of a comparison.
void reportPeakMemory(benchmark::State& state, const std::vector<double>& oursMiB, const std::vector<double>& peerMiB);

} // namespace quillbrae::bench
