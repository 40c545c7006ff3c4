#include "PythonPeer.h"

#include "ExternalProgram.h"
#include "PeakResidentMemory.h"
#include "TemporaryDirectory.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace quillbrae::bench {
namespace {

constexpr double kKibibytesPerMebibyte = 1024;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

bool pythonModuleAvailable(const std::string& module)
{
    return secondsToRun(std::string{kPython} + " -c 'import " + module + "'") >= 0;
}

MeasuredRun runPythonWork(const std::string& imports, const std::string& work,
                          const std::vector<std::string>& arguments)
{
    // ru_maxrss is in kibibytes on Linux; process_time counts every thread of the interpreter.
    const std::string script = "import sys, time, resource, " + imports
        + "\n"
          "wall = time.perf_counter()\n"
          "cpu = time.process_time()\n"
        + work
        + "\n"
          "print(time.perf_counter() - wall, time.process_time() - cpu,\n"
          "      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n";
    std::vector<std::string> command{kPython, "-c", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::istringstream output(testing::programOutput(command));
    MeasuredRun run;
    double peakKibibytes = 0;
    if (!(output >> run.time.wallSeconds >> run.time.cpuSeconds >> peakKibibytes))
        throw std::runtime_error("the Python work reported no timing");
    run.peakMiB = peakKibibytes / kKibibytesPerMebibyte;
    return run;
}

MeasuredRun timeFreshProcessWithPeak(const std::string& task, std::vector<std::string> arguments,
                                     const std::filesystem::path& peakFile)
{
    arguments.push_back(peakFile.string());
    MeasuredRun run;
    run.time = timeFirstCallInFreshProcess(task, arguments);
    run.peakMiB = std::stod(testing::readFile(peakFile)) / kKibibytesPerMebibyte;
    return run;
}

void writePeakResidentMemory(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw std::invalid_argument("no file for the peak memory");
    testing::writeFile(arguments.back(), std::to_string(testing::peakResidentKilobytes()));
}

void reportPeakMemory(benchmark::State& state, const std::vector<double>& oursMiB, const std::vector<double>& peerMiB)
{
    std::vector<double> ratios;
    for (std::size_t pair = 0; pair < std::min(oursMiB.size(), peerMiB.size()); ++pair)
        ratios.push_back(oursMiB[pair] / peerMiB[pair]);
    state.counters["ours_peak_MiB"] = median(oursMiB);
    state.counters["peer_peak_MiB"] = median(peerMiB);
    state.counters["peak_ratio"] = median(ratios);
}

} // namespace quillbrae::bench
