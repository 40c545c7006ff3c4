// Hashing one 1 GiB file through the inventory's file hash, beside `openssl dgst -sha256` on the
// same file (target: at least 0.9 of its speed), with the growth of the peak resident memory.
#include "CommandTiming.h"
#include "Inventory/FileHashing.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr std::size_t kFileSize = std::size_t{1} << 30;

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_FileHashing1GiB(benchmark::State& state)
{
    const quillbrae::testing::TemporaryDirectory folder;
    const auto path = folder / "one-gibibyte.bin";
    {
        std::ofstream file(path, std::ios::binary);
        std::vector<char> block(std::size_t{1} << 20);
        for (std::size_t written = 0; written < kFileSize; written += block.size()) {
            for (std::size_t i = 0; i < block.size(); i += 64)
                block[i] = static_cast<char>(written / block.size() + i);
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    // Both read the file from the page cache.
    const double openSSLSeconds = quillbrae::bench::secondsToRun("openssl dgst -sha256 '" + path.string() + "'");

    const long residentBefore = peakResidentKiB();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(quillbrae::FileHashing::sha256(path, {}));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds /= static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
    state.counters["ours_s"] = seconds;
    state.counters["openssl_s"] = openSSLSeconds;
    state.counters["ratio_to_openssl"] = openSSLSeconds > 0 ? openSSLSeconds / seconds : 0;
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakResidentKiB() - residentBefore);
}
BENCHMARK(BM_FileHashing1GiB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
