#include "Analysis/LocalDatasetAnalyzer.h"

#include "ExternalProgram.h"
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

// pandas on the same file, timed inside the interpreter so that starting Python, importing pandas
// and (unless `withRead`) reading the file are not counted. `describe` is the describe() call.
double pandasSeconds(const std::string& describe, bool withRead)
{
    const std::string script = "import sys, time, pandas\n"
                               "t0 = time.perf_counter()\n"
                               "frame = pandas.read_json(sys.argv[1])\n"
                               "t1 = time.perf_counter()\n"
                               "frame."
        + describe
        + "\n"
          "frame.corr(numeric_only=True)\n"
          "t2 = time.perf_counter()\n"
          "print(t2 - t0 if sys.argv[2] == '1' else t2 - t1)\n";
    return std::stod(quillbrae::testing::programOutput(
        {"/usr/bin/python3", "-c", script, input().json().string(), withRead ? "1" : "0"}));
}

// describe() as pandas does by default: the numeric columns only.
void BM_PandasDescribeCorr(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(pandasSeconds("describe()", false));
}
BENCHMARK(BM_PandasDescribeCorr)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// describe(include="all"): every column, as the profile covers every column.
void BM_PandasDescribeAllCorr(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(pandasSeconds("describe(include=\"all\")", false));
}
BENCHMARK(BM_PandasDescribeAllCorr)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// From the JSON bytes, as the profile starts: read_json, describe(include="all") and corr().
void BM_PandasReadDescribeAllCorr(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(pandasSeconds("describe(include=\"all\")", true));
}
BENCHMARK(BM_PandasReadDescribeAllCorr)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
