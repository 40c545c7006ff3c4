#include "Platform/SHA256Hasher.h"

#include "CommandTiming.h"
#include "ExternalProgram.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace bench = quillbrae::bench;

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

// Our SHA-256 over one 256 MiB buffer in alternation with OpenSSL's own measure of its SHA-256 on
// 16 KiB blocks, a second of `openssl speed` turned into the time it would take for the same bytes
// (the target is a ratio of at most 1.11, at least 0.9 of its speed).
void BM_Sha256Buffer256MiBVersusOpenSSLSpeed(benchmark::State& state)
{
    if (!quillbrae::testing::findProgram("openssl")) {
        state.SkipWithError("openssl is not installed");
        return;
    }
    std::vector<std::byte> buffer(kBufferSize);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::byte>(i * 131 + 17);

    bench::compareInAlternation(
        state,
        [&] { return bench::timeCall([&] { benchmark::DoNotOptimize(quillbrae::SHA256Hasher::hash(buffer)); }); },
        "openssl speed -evp sha256",
        [] {
            const std::optional<double> bytesPerSecond = openSSLBytesPerSecond();
            if (!bytesPerSecond)
                throw std::runtime_error("openssl speed gave no figure");
            const double seconds = static_cast<double>(kBufferSize) / *bytesPerSecond;
            return bench::RunTime{.wallSeconds = seconds, .cpuSeconds = seconds};
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_Sha256Buffer256MiBVersusOpenSSLSpeed)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
