/*
 * Benchmark timing helpers built on spawnAndWait. It starts a program with posix_spawnp,
 * optionally collects its standard output through a pipe, and returns the wall and CPU seconds.
 * The task functions re-run this executable with a switch that benchmarkMain sends to the named
 * task; that task prints a timing line, which the parent parses. compareInAlternation runs two
 * timed programs in pairs, alternating which goes first, and reports medians.
 */
#include "CommandTiming.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Used as the child's environment when no environment is given.
extern char** environ;

namespace quillbrae::bench {
namespace {

// The first argument of a start of this program for a task of timeFirstCallInFreshProcess.
constexpr char kTaskSwitch[] = "--fresh-process-task";
// The line the task's process ends its output with: wall and CPU seconds.
constexpr char kTimingPrefix[] = "fresh-process-timing ";

double seconds(const timeval& value)
{
    // For example, {2 s, 500000 µs} gives 2.5.
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) * 1e-6;
}

// Owns one descriptor and closes it on destruction; -1 means none, which is what both pipe ends
// hold when no output is collected.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) { }
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    void close()
    {
        ::close(descriptor_);
        // Marking it closed stops the destructor from closing the number again, by which time it
        // may belong to another file.
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// How one run is started and when its time stops.
struct SpawnOptions {
    // Collects standard output, else it is discarded.
    std::string* output = nullptr;
    // The whole environment of the program ("NAME=value"), else this process's.
    const std::vector<std::string>* environment = nullptr;
    // The wall time stops when standard output (collected) holds this line, else when the program
    // ends; the program is waited for either way.
    std::string stopLine;
};

// Starts the program with standard error discarded; waits for it. The CPU time is the child's as
// wait4 reports it, which includes the children it waited for itself.
RunTime spawnAndWait(const std::vector<std::string>& arguments, const SpawnOptions& options)
{
    std::string* output = options.output;
    if (arguments.empty())
        throw std::invalid_argument("no program to run");
    // The pointers point into arguments, which outlives the spawn; the const_cast only matches
    // posix_spawn's signature.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the child. The dup2 onto standard output gives the child a
    // copy without that flag.
    if (output && ::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    Descriptor readEnd(pipeEnds[0]);
    Descriptor writeEnd(pipeEnds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> environment;
    if (options.environment) {
        for (const std::string& entry : *options.environment)
            environment.push_back(const_cast<char*>(entry.c_str()));
        environment.push_back(nullptr);
    }

    pid_t pid = 0;
    // Taken before the spawn, so the cost of starting the process is inside the wall time.
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> lineSeen;
    const int spawned = ::posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(),
                                       options.environment ? environment.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + arguments.front());

    if (output) {
        // The parent must drop its write end, or read would never see end of file once the child
        // closes its own.
        writeEnd.close();
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // The loop keeps reading after the stop line, until end of file, so the child never
            // blocks on a full pipe.
            if (got <= 0)
                break;
            output->append(buffer, static_cast<std::size_t>(got));
            // Prefixing a newline matches the stop line only as a whole, newline-ended line,
            // including when it is the first line. The whole output so far is searched again after
            // each read.
            if (!lineSeen && !options.stopLine.empty()
                && ("\n" + *output).find("\n" + options.stopLine + "\n") != std::string::npos)
                lineSeen = std::chrono::steady_clock::now();
        }
    }

    int status = 0;
    rusage usage{};
    // wait4 also fills usage with the CPU time of this one child.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + arguments.front());
    }
    // The wall time stops at the moment the line was seen, otherwise once wait4 has returned.
    const std::chrono::duration<double> wall = lineSeen.value_or(std::chrono::steady_clock::now()) - start;
    // A signal or a nonzero exit throws, even when the stop line was seen.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments.front() + " failed");
    if (!options.stopLine.empty() && !lineSeen)
        throw std::runtime_error(arguments.front() + " never wrote \"" + options.stopLine + '"');
    return {wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

} // namespace

double median(std::vector<double> values)
{
    // Sorts its own copy. For example, {3, 1, 2, 10} sorts to {1, 2, 3, 10}, giving (2 + 3) / 2 =
    // 2.5. An empty input gives 0.
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double processCPUSeconds()
{
    rusage own{};
    ::getrusage(RUSAGE_SELF, &own);
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    // The children's share counts only children that have ended and been waited for.
    return seconds(own.ru_utime) + seconds(own.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

RunTime timeProgram(const std::vector<std::string>& arguments)
{
    return spawnAndWait(arguments, {});
}

RunTime timeProgramUntilLine(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                             const std::string& line)
{
    // The output is kept only for the stop-line search and is dropped on return.
    std::string output;
    return spawnAndWait(arguments, {.output = &output, .environment = &environment, .stopLine = line});
}

RunTime timeShellCommand(const std::string& commandLine)
{
    return spawnAndWait({"/bin/sh", "-c", commandLine}, {});
}

RunTime timeFirstCallInFreshProcess(const std::string& task, const std::vector<std::string>& arguments)
{
    // /proc/self/exe names this same executable, so the child runs a task through benchmarkMain's
    // switch.
    std::vector<std::string> command{std::filesystem::read_symlink("/proc/self/exe").string(), kTaskSwitch, task};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output;
    spawnAndWait(command, {.output = &output});

    // The last timing line wins; for example, "fresh-process-timing 0.012 0.010" gives 0.012 s of
    // wall time and 0.010 s of CPU time. Subtracting 1 from sizeof skips the terminating null. If
    // no line is found, the stream is empty and the check throws.
    const std::size_t line = output.rfind(kTimingPrefix);
    RunTime time;
    std::istringstream fields(
        output.substr(line == std::string::npos ? output.size() : line + sizeof kTimingPrefix - 1));
    if (line == std::string::npos || !(fields >> time.wallSeconds >> time.cpuSeconds))
        throw std::runtime_error("task " + task + " reported no timing");
    return time;
}

RunTime timeTaskAsWholeProcess(const std::string& task, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{std::filesystem::read_symlink("/proc/self/exe").string(), kTaskSwitch, task};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Unlike timeFirstCallInFreshProcess, this measures the whole process from spawn to exit,
    // start-up included.
    return timeProgram(command);
}

int benchmarkMain(int argc, char** argv, const FreshProcessTasks& tasks)
{
    // argv[1] is the switch, argv[2] the task name, and the rest are the task's arguments. An
    // unknown task exits with 2, a throwing task with 1.
    if (argc >= 3 && std::string_view(argv[1]) == kTaskSwitch) {
        const auto task = tasks.find(argv[2]);
        if (task == tasks.end()) {
            std::fprintf(stderr, "no task %s\n", argv[2]);
            return 2;
        }
        const std::vector<std::string> arguments(argv + 3, argv + argc);
        try {
            const RunTime time = timeCall([&] { task->second(arguments); });
            std::printf("%s%.9f %.9f\n", kTimingPrefix, time.wallSeconds, time.cpuSeconds);
            return 0;
        } catch (const std::exception& error) {
            // The parent sees the failed exit; the reason is for whoever runs the task by hand.
            std::fprintf(stderr, "task %s failed: %s\n", argv[2], error.what());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

Comparison compareInAlternation(benchmark::State& state, const std::function<RunTime()>& ours,
                                const std::string& peerName, const std::function<RunTime()>& peer)
{
    // max_iterations comes from ->Iterations(n), which fixes the number of pairs.
    if (state.max_iterations < kMinimumPairs) {
        state.SkipWithError("a comparison needs ->Iterations(n) with at least five pairs");
        return {};
    }
    std::vector<RunTime> oursTimes;
    std::vector<RunTime> peerTimes;
    try {
        for (auto _ : state) {
            // Whoever runs second may find caches warmer or the processor clocked differently.
            const bool oursFirst = oursTimes.size() % 2 == 0;
            if (!oursFirst)
                peerTimes.push_back(peer());
            oursTimes.push_back(ours());
            if (oursFirst)
                peerTimes.push_back(peer());
            // Under manual time the reported time is ours alone; the peer's time appears only in
            // the counters.
            state.SetIterationTime(oursTimes.back().wallSeconds);
        }
    } catch (const std::exception& error) {
        // Times already gathered are discarded, and the benchmark is skipped with the exception's
        // message.
        state.SkipWithError(error.what());
        return {};
    }

    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    // Takes a pointer to a member so one lambda can pull either field.
    const auto collect = [](const std::vector<RunTime>& times, double RunTime::*field) {
        std::vector<double> values;
        for (const RunTime& time : times)
            values.push_back(time.*field);
        return values;
    };
    // This is the median of the per-pair ratios, not the ratio of the medians. For example, ours
    // {1.0, 1.2, 1.1} against peer {0.8, 1.0, 1.0} gives ratios {1.25, 1.2, 1.1}, whose median is
    // 1.2.
    for (std::size_t pair = 0; pair < oursTimes.size(); ++pair) {
        wallRatios.push_back(oursTimes[pair].wallSeconds / peerTimes[pair].wallSeconds);
        cpuRatios.push_back(oursTimes[pair].cpuSeconds / peerTimes[pair].cpuSeconds);
    }
    const Comparison comparison{
        .wallRatio = median(wallRatios),
        .cpuRatio = median(cpuRatios),
        .oursWallSeconds = median(collect(oursTimes, &RunTime::wallSeconds)),
        .peerWallSeconds = median(collect(peerTimes, &RunTime::wallSeconds)),
        .oursCPUSeconds = median(collect(oursTimes, &RunTime::cpuSeconds)),
        .peerCPUSeconds = median(collect(peerTimes, &RunTime::cpuSeconds)),
    };
    state.SetLabel("vs " + peerName);
    state.counters["wall_ratio"] = comparison.wallRatio;
    state.counters["cpu_ratio"] = comparison.cpuRatio;
    // The counters are reported in milliseconds, while RunTime holds seconds.
    state.counters["ours_ms"] = comparison.oursWallSeconds * 1e3;
    state.counters["peer_ms"] = comparison.peerWallSeconds * 1e3;
    state.counters["ours_cpu_ms"] = comparison.oursCPUSeconds * 1e3;
    state.counters["peer_cpu_ms"] = comparison.peerCPUSeconds * 1e3;
    state.counters["pairs"] = static_cast<double>(oursTimes.size());
    return comparison;
}

} // namespace quillbrae::bench
