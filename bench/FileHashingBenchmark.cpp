// Hashing one 1 GiB file through the inventory's file hash, in alternation with
// `openssl dgst -sha256` on the same file (target: at least 0.9 of its
// speed, a ratio of at most 1.11), with the growth of the
// peak resident memory.
#include "CommandTiming.h"
#include "Inventory/FileHashing.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/resource.h>

namespace {

namespace bench = quillbrae::bench;

constexpr std::size_t kFileSize = std::size_t{1} << 30;

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 1 GiB file with its own content in every block; made once for the run.
class LargeFile {
public:
    LargeFile()
    {
        std::ofstream file(path(), std::ios::binary);
        std::vector<char> block(std::size_t{1} << 20);
        for (std::size_t written = 0; written < kFileSize; written += block.size()) {
            for (std::size_t i = 0; i < block.size(); i += 64)
                block[i] = static_cast<char>(written / block.size() + i);
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }

    std::filesystem::path path() const { return folder_ / "one-gibibyte.bin"; }

private:
    quillbrae::testing::TemporaryDirectory folder_;
};

// Both read the file from the page cache.
void BM_FileHashing1GiBVersusOpenSSL(benchmark::State& state)
{
    static const LargeFile file;
    const long residentBefore = peakResidentKiB();
    bench::compareInAlternation(
        state,
        [&] {
            return bench::timeCall([&] { benchmark::DoNotOptimize(quillbrae::FileHashing::sha256(file.path(), {})); });
        },
        "openssl dgst -sha256",
        [&] {
            return bench::timeProgram({"openssl", "dgst", "-sha256", file.path().string()});
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakResidentKiB() - residentBefore);
}
BENCHMARK(BM_FileHashing1GiBVersusOpenSSL)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
