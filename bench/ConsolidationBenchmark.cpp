// Consolidation of a 1 GiB tree (copy, SHA-256 of source and copy, move into place) beside what a
// careful user would do by hand: `cp -r` and then `openssl dgst -sha256` of both sides. The tree is
// generated in a temporary folder, warmed into the page cache for both, and removed at the end.
#include "FileOperations/ConsolidationExecutor.h"
#include "Platform/SystemFileOperations.h"
#include "Platform/UUID.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quillbrae;

constexpr int kFileCount = 64;
constexpr std::size_t kFileSize = std::size_t{16} << 20; // 64 x 16 MiB = 1 GiB

struct Tree {
    fs::path folder;
    fs::path source;
    std::vector<PlannedCopy> plan;
    std::unordered_map<UUID, ConsolidationSource> sources;
    std::vector<std::string> sourceFiles;

    Tree()
    {
        std::string pattern = (fs::temp_directory_path() / "quillbrae-consolidation-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create the benchmark folder");
        folder = pattern;
        source = folder / "source";

        std::mt19937_64 random(42);
        std::vector<std::uint64_t> block(kFileSize / sizeof(std::uint64_t));
        for (auto& word : block)
            word = random();
        for (int i = 0; i < kFileCount; ++i) {
            block.front() = static_cast<std::uint64_t>(i); // every file its own content
            const std::string relativePath = "folder" + std::to_string(i % 4) + "/paper" + std::to_string(i) + ".pdf";
            fs::create_directories((source / relativePath).parent_path());
            std::ofstream(source / relativePath, std::ios::binary)
                .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kFileSize));
            const UUID id = UUID::random();
            plan.push_back({id, "paper" + std::to_string(i) + ".pdf", "Author" + std::to_string(i % 8), std::nullopt});
            sources.emplace(id, ConsolidationSource{source, relativePath});
            sourceFiles.push_back((source / relativePath).string());
        }
    }

    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Tree& tree()
{
    static Tree instance;
    return instance;
}

void run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("command failed: " + arguments.front());
}

void BM_Consolidation(benchmark::State& state)
{
    Tree& data = tree();
    SystemFileOperations operations;
    ConsolidationExecutor executor{operations};
    for (auto _ : state) {
        const fs::path library = data.folder / "library";
        const auto results = executor.execute(data.plan, data.sources, library, {});
        for (const ConsolidationResult& result : results) {
            if (result.outcome.kind != ConsolidationResult::Outcome::Kind::copied)
                state.SkipWithError(("copy " + result.outcome.label()).c_str());
        }
        state.PauseTiming();
        fs::remove_all(library);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileCount * static_cast<std::int64_t>(kFileSize));
}

void BM_CopyThenOpenSSLDigestOfBothSides(benchmark::State& state)
{
    Tree& data = tree();
    for (auto _ : state) {
        const fs::path copy = data.folder / "copy";
        run({"cp", "-r", data.source.string(), copy.string()});
        std::vector<std::string> digest = {"openssl", "dgst", "-sha256"};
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileCount * static_cast<std::int64_t>(kFileSize));
}

} // namespace

BENCHMARK(BM_Consolidation)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyThenOpenSSLDigestOfBothSides)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
