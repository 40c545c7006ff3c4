#include "Platform/SHA256Hasher.h"

#include "ExternalProgram.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = std::size_t{256} << 20;

// OpenSSL's own SHA-256 figure for 16 KiB blocks, in bytes per second, from `openssl speed`,
// whose result line reads "sha256  <n>k" in thousands of bytes per second.
std::optional<double> openSSLBytesPerSecond()
{
    if (!quillbrae::testing::findProgram("openssl"))
        return std::nullopt;
    const std::string output =
        quillbrae::testing::programOutput({"openssl", "speed", "-evp", "sha256", "-bytes", "16384", "-seconds", "1"});

    std::istringstream lines(output);
    std::optional<double> figure;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string value;
        if (!(fields >> name >> value) || (name != "sha256" && name != "SHA256") || value.empty()
            || value.back() != 'k')
            continue;
        double thousands = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size() - 1, thousands);
        if (error == std::errc{} && end == value.data() + value.size() - 1)
            figure = thousands * 1000.0;
    }
    return figure;
}

double threadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Our SHA-256 over one 256 MiB buffer, with OpenSSL's own figure beside it and the ratio of the
// two (the target is at least 0.9).
void BM_Sha256Buffer256MiB(benchmark::State& state)
{
    static const std::optional<double> openSSLFigure = openSSLBytesPerSecond();

    std::vector<std::byte> buffer(kBufferSize);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::byte>(i * 131 + 17);

    const double cpuStart = threadCPUSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(quillbrae::SHA256Hasher::hash(buffer));
    const double cpuSeconds = threadCPUSeconds() - cpuStart;

    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(kBufferSize);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    if (!openSSLFigure) {
        state.SetLabel("openssl speed gave no figure");
        return;
    }
    state.counters["openssl_bytes_per_second"] =
        benchmark::Counter(*openSSLFigure, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    // CPU time, as bytes_per_second uses.
    state.counters["ratio_to_openssl"] = bytes / cpuSeconds / *openSSLFigure;
}
BENCHMARK(BM_Sha256Buffer256MiB)->Unit(benchmark::kMillisecond);

} // namespace
