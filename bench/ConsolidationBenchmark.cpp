// Consolidation of a 1 GiB tree (copy, SHA-256 of source and copy, move into place) beside what a
// careful user would do by hand: `cp -r` and then `openssl dgst -sha256` of both sides. The tree is
// generated in a temporary folder, warmed into the page cache for both, and removed at the end.
#include "FileOperations/ConsolidationExecutor.h"
#include "Platform/SystemFileOperations.h"
#include "Platform/UUID.h"

#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillbrae;

// Sixty-four files of 16 MiB each (16 << 20 = 16,777,216 bytes) make the 1 GiB tree that both
// benchmarks read.
constexpr int kFileCount = 64;
constexpr std::size_t kFileSize = std::size_t{16} << 20; // 64 x 16 MiB = 1 GiB

struct Tree {
    quillbrae::testing::TemporaryDirectory folder;
    fs::path source = folder / "source";
    std::vector<PlannedCopy> plan;
    std::unordered_map<UUID, ConsolidationSource> sources;
    std::vector<std::string> sourceFiles;

    Tree()
    {
        // A fixed seed gives the same bytes on every run, and one 2,097,152-word block is filled
        // once and reused for each file.
        std::mt19937_64 random(42);
        std::vector<std::uint64_t> block(kFileSize / sizeof(std::uint64_t));
        for (auto& word : block)
            word = random();
        for (int i = 0; i < kFileCount; ++i) {
            // Only the first word differs, so file 5 starts with 5 and shares the rest, which is
            // enough to give every file a different digest.
            block.front() = static_cast<std::uint64_t>(i); // every file its own content
            // The files are spread over four folders by i % 4, so paper5 lands in folder1.
            const std::string relativePath = "folder" + std::to_string(i % 4) + "/paper" + std::to_string(i) + ".pdf";
            fs::create_directories((source / relativePath).parent_path());
            std::ofstream(source / relativePath, std::ios::binary)
                .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kFileSize));
            // A fresh id per file ties the planned copy to its entry in sources.
            const UUID id = UUID::random();
            plan.push_back({id, "paper" + std::to_string(i) + ".pdf", "Author" + std::to_string(i % 8), std::nullopt});
            sources.emplace(id, ConsolidationSource{source, relativePath});
            sourceFiles.push_back((source / relativePath).string());
        }
    }
};

Tree& tree()
{
    // The tree is built on the first call only and shared by both benchmarks; each calls tree()
    // before its timed loop, so generating the files is never measured.
    static Tree instance;
    return instance;
}

void run(const std::vector<std::string>& arguments)
{
    if (quillbrae::testing::runProgram(arguments) != 0)
        throw std::runtime_error("command failed: " + arguments.front());
}

void BM_Consolidation(benchmark::State& state)
{
    Tree& data = tree();
    SystemFileOperations operations;
    PendingFileOperations pending{operations, data.folder / "records"};
    ConsolidationExecutor executor{operations, pending};
    for (auto _ : state) {
        const fs::path library = data.folder / "library";
        // The library is rebuilt on every iteration, and any outcome other than copied marks the
        // benchmark as failed.
        const auto results = executor.execute(data.plan, data.sources, library, {});
        for (const ConsolidationResult& result : results) {
            if (result.outcome.kind != ConsolidationResult::Outcome::Kind::copied)
                state.SkipWithError(("copy " + result.outcome.label()).c_str());
        }
        // Removing the library is left out of the timing, and it means the next iteration starts
        // with no library at all.
        state.PauseTiming();
        fs::remove_all(library);
        state.ResumeTiming();
    }
    // Each iteration handles 64 × 16 MiB, so three iterations report 3 GiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileCount
                            * static_cast<std::int64_t>(kFileSize));
}

void BM_CopyThenOpenSSLDigestOfBothSides(benchmark::State& state)
{
    Tree& data = tree();
    for (auto _ : state) {
        const fs::path copy = data.folder / "copy";
        // Because copy does not exist yet, cp -r creates it as the copy of source.
        run({"cp", "-r", data.source.string(), copy.string()});
        std::vector<std::string> digest = {"openssl", "dgst", "-sha256"};
        // A single openssl run hashes the 64 source files and then every regular file in the copy,
        // 128 files in all.
        digest.insert(digest.end(), data.sourceFiles.begin(), data.sourceFiles.end());
        for (const auto& entry : fs::recursive_directory_iterator(copy)) {
            if (entry.is_regular_file())
                digest.push_back(entry.path().string());
        }
        run(digest);
        state.PauseTiming();
        fs::remove_all(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileCount
                            * static_cast<std::int64_t>(kFileSize));
}

} // namespace

// Real time is reported because most of the peer's work happens in child processes and in file
// I/O.
BENCHMARK(BM_Consolidation)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyThenOpenSSLDigestOfBothSides)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
