// Scanning 20,000 small files (about 170 MB in 100 folders) with their hashes, in alternation with
// what a user would type instead on the same tree: `find | xargs -P<cores> sha256sum` for the wall
// time (target: at most 0.8 of it) and serial `find | xargs sha256sum` for the processor time
// (target: at most 1.2 of it). The user meets the scan cold, as the first one after the app
// started, so ours is the first scan in a fresh process; the files are in the page cache for both.
#include "CommandTiming.h"
#include "Inventory/FolderInventory.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

namespace bench = quillbrae::bench;

constexpr int kFiles = 20'000;
constexpr int kFolders = 100;
constexpr int kPairs = 7;
constexpr char kScanTask[] = "scan";

// Text files of 1 to 16 KiB, every one its own content.
class ScannedTree {
public:
    ScannedTree()
    {
        std::mt19937 random(20240613);
        std::uniform_int_distribution<std::size_t> size(1024, 16 * 1024);
        for (int f = 0; f < kFolders; ++f)
            std::filesystem::create_directory(folder_ / ("folder " + std::to_string(f)));
        for (int i = 0; i < kFiles; ++i) {
            std::string content = "note " + std::to_string(i) + "\n";
            content.resize(size(random), static_cast<char>('a' + i % 26));
            quillbrae::testing::writeFile(
                folder_ / ("folder " + std::to_string(i % kFolders) + "/note " + std::to_string(i) + ".txt"), content);
        }
    }

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    quillbrae::testing::TemporaryDirectory folder_;
};

const ScannedTree& tree()
{
    static const ScannedTree instance;
    return instance;
}

void scanTask(const std::vector<std::string>& arguments)
{
    const auto documents = quillbrae::FolderInventory().scan(arguments.at(0), {});
    if (documents.size() != kFiles)
        throw std::runtime_error("the scan found " + std::to_string(documents.size()) + " documents");
}

bench::RunTime scanInFreshProcess()
{
    return bench::timeFirstCallInFreshProcess(kScanTask, {tree().path().string()});
}

std::string findAndHash(const std::string& xargsOptions)
{
    return "find '" + tree().path().string() + "' -type f -print0 | xargs -0 " + xargsOptions + " sha256sum";
}

void BM_FolderScanVersusParallelSha256sum(benchmark::State& state)
{
    const std::string command = findAndHash("-n 500 -P " + std::to_string(std::thread::hardware_concurrency()));
    bench::compareInAlternation(state, scanInFreshProcess, "find | xargs -n 500 -P<cores> sha256sum",
                                [&] { return bench::timeShellCommand(command); });
}
BENCHMARK(BM_FolderScanVersusParallelSha256sum)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FolderScanVersusSerialSha256sum(benchmark::State& state)
{
    const std::string command = findAndHash("");
    bench::compareInAlternation(state, scanInFreshProcess, "find | xargs sha256sum",
                                [&] { return bench::timeShellCommand(command); });
}
BENCHMARK(BM_FolderScanVersusSerialSha256sum)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::benchmarkMain(argc, argv, {{kScanTask, scanTask}});
}
