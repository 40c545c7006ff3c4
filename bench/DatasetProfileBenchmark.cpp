#include "Analysis/LocalDatasetAnalyzer.h"

#include "CommandTiming.h"
#include "PythonPeer.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using quillbrae::LocalDatasetAnalyzer;

constexpr int kRows = 100'000;
constexpr int kIntegerColumns = 8;
constexpr int kDoubleColumns = 6;
constexpr int kStringColumns = 4;
constexpr int kBooleanColumns = 2; // 20 columns in all

// 100,000 rows of 20 columns as row-oriented JSON, short keys so that the whole table fits the
// analyzer's 25,000,000-byte input limit: integers, doubles, categorical and free texts, booleans,
// and a few nulls in every column. Written once per run into a private temporary folder for pandas.
struct ProfileInput {
    quillbrae::testing::TemporaryDirectory folder;
    std::string bytes;

    std::filesystem::path json() const { return folder / "rows.json"; }

    ProfileInput()
    {
        std::mt19937_64 random{20240613};
        bytes = "[";
        for (int row = 0; row < kRows; ++row) {
            bytes += row == 0 ? "{" : ",{";
            bool first = true;
            const auto key = [&](char kind, int index) {
                bytes += first ? "\"" : ",\"";
                first = false;
                bytes += kind;
                bytes += std::to_string(index);
                bytes += "\":";
            };
            const auto isNull = [&] { return random() % 50 == 0; };
            for (int column = 0; column < kIntegerColumns; ++column) {
                key('i', column);
                bytes += isNull() ? "null" : std::to_string(static_cast<long long>(random() % 9000) - 1000);
            }
            for (int column = 0; column < kDoubleColumns; ++column) {
                key('d', column);
                // Quarters keep the text short and the values non-integral enough to stay doubles.
                bytes += isNull() ? "null" : std::to_string(random() % 400) + "." + "25";
            }
            for (int column = 0; column < kStringColumns; ++column) {
                key('s', column);
                // Two categorical columns (few values), two text-like ones (many values).
                const auto spread = column < 2 ? 12 : 60'000;
                bytes += isNull() ? "null" : "\"k" + std::to_string(random() % spread) + "\"";
            }
            for (int column = 0; column < kBooleanColumns; ++column) {
                key('b', column);
                bytes += isNull() ? "null" : (random() % 2 == 0 ? "true" : "false");
            }
            bytes += "}";
        }
        bytes += "]";
        if (bytes.size() > static_cast<std::size_t>(LocalDatasetAnalyzer::maximumInputBytes))
            throw std::runtime_error{"generated input exceeds the analyzer's limit"};
        quillbrae::testing::writeFile(json(), bytes);
    }
};

const ProfileInput& input()
{
    static const ProfileInput instance;
    return instance;
}

// The whole profile as the service runs it: import, every column's statistics, correlations,
// contract serialised and read back through the strict decoder.
void BM_Profile(benchmark::State& state)
{
    const std::string& bytes = input().bytes;
    for (auto _ : state) {
        const auto contract = LocalDatasetAnalyzer::profile(bytes, "rows.json", [](double) {}, {});
        benchmark::DoNotOptimize(contract.columns().size());
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_Profile)->Unit(benchmark::kMillisecond)->UseRealTime();

// In a fresh process, as the service runs every call: read the records and profile them.
void profileInFreshProcess(const std::vector<std::string>& arguments)
{
    const std::string bytes = quillbrae::testing::readFile(arguments.at(0));
    const auto contract = LocalDatasetAnalyzer::profile(bytes, "rows.json", [](double) {}, {});
    if (contract.columns().size() != 20)
        throw std::runtime_error("the profile lost columns");
    quillbrae::bench::writePeakResidentMemory(arguments);
}

// The first profile in a fresh process beside pandas from the same JSON file, its read included:
// read_json, `describe` (the describe() call) and corr().
void compareColdProfileWithPandas(benchmark::State& state, const std::string& describe)
{
    using namespace quillbrae::bench;
    if (!pythonModuleAvailable("pandas")) {
        state.SkipWithError("pandas is not installed (scripts/install-deps installs python3-pandas)");
        return;
    }
    const std::string path = input().json().string();
    const auto peakFile = input().folder / "peak";
    std::vector<double> oursPeaks;
    std::vector<double> peerPeaks;
    compareInAlternation(
        state,
        [&] {
            const MeasuredRun run = timeFreshProcessWithPeak("profile", {path}, peakFile);
            oursPeaks.push_back(run.peakMiB);
            return run.time;
        },
        "pandas read_json + " + describe + " + corr",
        [&] {
            const MeasuredRun run = runPythonWork(
                "pandas",
                "frame = pandas.read_json(sys.argv[1])\nframe." + describe + "\nframe.corr(numeric_only=True)", {path});
            peerPeaks.push_back(run.peakMiB);
            return run.time;
        });
    reportPeakMemory(state, oursPeaks, peerPeaks);
}

// describe(include="all"): every column, as the profile covers every column.
void BM_ColdProfileVsPandasDescribeAll(benchmark::State& state)
{
    compareColdProfileWithPandas(state, "describe(include='all')");
}
BENCHMARK(BM_ColdProfileVsPandasDescribeAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// describe() as pandas does by default: the numeric columns only, less work than ours.
void BM_ColdProfileVsPandasDescribe(benchmark::State& state)
{
    compareColdProfileWithPandas(state, "describe()");
}
BENCHMARK(BM_ColdProfileVsPandasDescribe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return quillbrae::bench::benchmarkMain(argc, argv, {{"profile", profileInFreshProcess}});
}
