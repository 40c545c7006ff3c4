// Scanning 10,000 small files with their hashes in parallel, beside
// `find | xargs -P<cores> openssl dgst -sha256` on the same tree (target: faster than it).
#include "CommandTiming.h"
#include "Inventory/FolderInventory.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int kFiles = 10'000;
constexpr int kFolders = 100;

void BM_FolderScan10000Files(benchmark::State& state)
{
    const quillbrae::testing::TemporaryDirectory folder;
    for (int f = 0; f < kFolders; ++f)
        std::filesystem::create_directory(folder / ("folder " + std::to_string(f)));
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "folder " + std::to_string(i % kFolders) + "/note " + std::to_string(i) + ".txt";
        std::string content(2048 + (i % 7) * 1024, 'n');
        content += std::to_string(i);
        quillbrae::testing::writeFile(folder / name, content);
    }
    const std::string cores = std::to_string(std::thread::hardware_concurrency());
    const double pipelineSeconds = quillbrae::bench::secondsToRun(
        "find '" + folder.path().string() + "' -type f -print0 | xargs -0 -n 64 -P" + cores + " openssl dgst -sha256");

    const quillbrae::FolderInventory inventory;
    double seconds = 0;
    std::size_t documents = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        documents = inventory.scan(folder.path(), {}).size();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds /= static_cast<double>(state.iterations());
    state.counters["documents"] = static_cast<double>(documents);
    state.counters["ours_s"] = seconds;
    state.counters["find_xargs_openssl_s"] = pipelineSeconds;
    state.counters["speedup"] = pipelineSeconds > 0 ? pipelineSeconds / seconds : 0;
}
BENCHMARK(BM_FolderScan10000Files)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
