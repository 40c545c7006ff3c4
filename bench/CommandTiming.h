#pragma once

// Fair comparisons with the tools a user would pick instead of ours: both sides are timed in the
// same run, one after the other, pair after pair, so that a busy machine slows both alike; the
// report is the median over the pairs of ours / theirs (below 1 is faster).
//
// A benchmark that compares registers with ->Iterations(pairs)->UseManualTime() (at least
// kMinimumPairs) and calls compareInAlternation with two sides. A side is anything that runs once
// and says what that took: timeCall for a function in this process, timeProgram and
// timeShellCommand for other programs (their process start counts, as the user pays it), and
// timeFirstCallInFreshProcess for a path that users meet cold, timed as the first call in a new
// process of this program.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace quillbrae::bench {

// Wall-clock seconds that a shell command takes, its output discarded; negative when it fails.
inline double secondsToRun(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return status == 0 ? elapsed.count() : -1.0;
}

// What one run of a side took.
struct RunTime {
    double wallSeconds = 0;
    // User and system time of every thread, and of every child process that was waited for.
    double cpuSeconds = 0;
};

// The processor seconds this process has used so far, all its threads together, with those of the
// child processes it has waited for (a call that runs a helper process pays for it).
double processCPUSeconds();

// The middle value, or the mean of the two middle values of an even count; 0 for no values.
double median(std::vector<double> values);

// One call of the function in this process.
template <typename Function>
RunTime timeCall(Function&& function)
{
    const double cpuStart = processCPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::forward<Function>(function)();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {wall.count(), processCPUSeconds() - cpuStart};
}

// One run of a program without a shell (arguments[0] is looked up on PATH unless it holds a '/'),
// its output and errors discarded. Throws std::runtime_error when it cannot be started or does not
// exit with status 0.
RunTime timeProgram(const std::vector<std::string>& arguments);

// One run of a program as timeProgram runs it, with exactly this environment ("NAME=value"
// entries), timed from its start until it writes the line on its standard output; the CPU time is
// that of the whole run. Throws like timeProgram, and when the program ends without the line.
RunTime timeProgramUntilLine(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                             const std::string& line);

// One run of a command line through /bin/sh, for pipelines (find | xargs ...). Throws like
// timeProgram.
RunTime timeShellCommand(const std::string& commandLine);

// Work that a benchmark program can do in a new process of its own, by name, with arguments.
using FreshProcessTasks = std::map<std::string, std::function<void(const std::vector<std::string>& arguments)>>;

// Starts this program again to run the named task once, and returns what the task itself took in
// that process: the first call, with every lazy start-up of ours inside it, but without starting
// and loading the process (the app pays that once, not per call). The program's main() must be
// benchmarkMain with the task. Throws std::runtime_error when the task fails.
RunTime timeFirstCallInFreshProcess(const std::string& task, const std::vector<std::string>& arguments);

// One run of this program for the named task, timed whole, as timeProgram times another program:
// its start, the loading of its libraries and the task. Throws like timeFirstCallInFreshProcess.
RunTime timeTaskAsWholeProcess(const std::string& task, const std::vector<std::string>& arguments);

// main() of a benchmark program with tasks for timeFirstCallInFreshProcess: runs the task it was
// started for, else the registered benchmarks.
int benchmarkMain(int argc, char** argv, const FreshProcessTasks& tasks);

constexpr int kMinimumPairs = 5;

// Medians over the pairs.
struct Comparison {
    double wallRatio = 0;
    double cpuRatio = 0;
    double oursWallSeconds = 0;
    double peerWallSeconds = 0;
    double oursCPUSeconds = 0;
    double peerCPUSeconds = 0;
};

// Runs `ours` and `peer` once per iteration of the state, the first of the two alternating from
// pair to pair, and reports ours as the iteration's manual time. At the end it sets the label
// ("vs <peerName>") and the counters: wall_ratio and cpu_ratio (medians of the per-pair ratios
// ours / peer), the median wall and CPU milliseconds of each side, and the number of pairs. Skips
// with an error when fewer than kMinimumPairs iterations are registered or a side throws.
Comparison compareInAlternation(benchmark::State& state, const std::function<RunTime()>& ours,
                                const std::string& peerName, const std::function<RunTime()>& peer);

} // namespace quillbrae::bench
