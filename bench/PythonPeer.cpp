/*
 * Measures Python peers and the peak memory of both sides of a comparison. runPythonWork wraps the
 * work in a script that times it inside the interpreter and prints wall seconds, CPU seconds and
 * VmHWM, which are parsed back here. For our side, timeFreshProcessWithPeak passes a file path as
 * the task's last argument. The task ends with writePeakResidentMemory, which writes its kibibytes
 * there to be read back. reportPeakMemory turns per-pair peaks into median counters.
 */
#include "PythonPeer.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillbrae::bench {
namespace {

constexpr double kKibibytesPerMebibyte = 1024;

// The peak resident memory of this program's own address space (VmHWM), in kibibytes. The
// rusage peak would not do: a process started by vfork and exec inherits the peak of its parent.
long peakResidentKibibytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // "VmHWM:" is six characters; the number starts after the following spaces or tabs, and
        // stol stops at the " kB" unit, so "VmHWM:\t 20480 kB" gives 20480.
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(line.find_first_not_of(" \t", 6)));
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

} // namespace

bool pythonModuleAvailable(const std::string& module)
{
    // A negative result from secondsToRun is taken as the import failing.
    return secondsToRun(std::string{kPython} + " -c 'import " + module + "'") >= 0;
}

MeasuredRun runPythonWork(const std::string& imports, const std::string& work,
                          const std::vector<std::string>& arguments)
{
    // process_time counts every thread of the interpreter; VmHWM is in kibibytes.
    const std::string script = "import sys, time, " + imports
        + "\n"
          "wall = time.perf_counter()\n"
          "cpu = time.process_time()\n"
        + work
        + "\n"
          "wall = time.perf_counter() - wall\n"
          "cpu = time.process_time() - cpu\n"
          "peak = [line.split()[1] for line in open('/proc/self/status') if line.startswith('VmHWM:')][0]\n"
          "print(wall, cpu, peak)\n";
    std::vector<std::string> command{kPython, "-c", script};
    // With "-c", these extra words become sys.argv[1:] of the script.
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::istringstream output(testing::programOutput(command));
    MeasuredRun run;
    double peakKibibytes = 0;
    // The script prints exactly three space-separated numbers; a missing or non-numeric one fails
    // the whole extraction.
    if (!(output >> run.time.wallSeconds >> run.time.cpuSeconds >> peakKibibytes))
        throw std::runtime_error("the Python work reported no timing");
    // For example, a VmHWM of 20480 KiB gives 20480 / 1024 = 20 MiB.
    run.peakMiB = peakKibibytes / kKibibytesPerMebibyte;
    return run;
}

MeasuredRun timeFreshProcessWithPeak(const std::string& task, std::vector<std::string> arguments,
                                     const std::filesystem::path& peakFile)
{
    arguments.push_back(peakFile.string());
    MeasuredRun run;
    run.time = timeFirstCallInFreshProcess(task, arguments);
    // The file holds the decimal kibibytes written by writePeakResidentMemory in the task's
    // process.
    run.peakMiB = std::stod(testing::readFile(peakFile)) / kKibibytesPerMebibyte;
    return run;
}

void writePeakResidentMemory(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw std::invalid_argument("no file for the peak memory");
    testing::writeFile(arguments.back(), std::to_string(peakResidentKibibytes()));
}

void reportPeakMemory(benchmark::State& state, const std::vector<double>& oursMiB, const std::vector<double>& peerMiB)
{
    std::vector<double> ratios;
    // Values past the shorter list are dropped; a ratio above 1 means ours held more memory than
    // the peer.
    for (std::size_t pair = 0; pair < std::min(oursMiB.size(), peerMiB.size()); ++pair)
        ratios.push_back(oursMiB[pair] / peerMiB[pair]);
    state.counters["ours_peak_MiB"] = median(oursMiB);
    state.counters["peer_peak_MiB"] = median(peerMiB);
    state.counters["peak_ratio"] = median(ratios);
}

} // namespace quillbrae::bench
