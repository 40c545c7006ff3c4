#include "Analysis/LocalDatasetAnalyzer.h"
#include "Tabular/TabularImporter.h"

#include "CommandTiming.h"
#include "ExternalProgram.h"
#include "GeneratedBibliography.h"
#include "PythonPeer.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quillbrae::bench;
using quillbrae::TabularImporter;
using quillbrae::TabularImportLimits;

constexpr TabularImportLimits kLimits{.maximumBytes = 25'000'000, .maximumRows = 100'000, .maximumColumns = 1'000};

// The two input files, made once per run in a private temporary folder and removed at exit.
struct BenchmarkFiles {
    quillbrae::testing::TemporaryDirectory folder;
    std::string csvBytes;
    std::string jsonBytes;

    std::filesystem::path csv() const { return folder / "rows.csv"; }
    std::filesystem::path json() const { return folder / "rows.json"; }

    BenchmarkFiles()
    {
        csvBytes = generatedBibliographyCSV(static_cast<std::size_t>(kLimits.maximumBytes), kLimits.maximumRows);
        // Objects repeat every key, so the JSON file holds fewer rows within the same byte limit.
        jsonBytes = "[";
        std::mt19937_64 jsonRandom{20240613};
        for (long long id = 1;; ++id) {
            const GeneratedRow row = generatedRow(jsonRandom, id);
            std::string object = std::string{id == 1 ? "" : ","} + "{\"id\":" + std::to_string(row.id)
                + ",\"title\":" + jsonString(row.title) + ",\"year\":" + std::to_string(row.year)
                + ",\"score\":" + shortestText(row.score) + ",\"open\":" + (row.open ? "true" : "false")
                + ",\"author\":" + jsonString(row.author) + ",\"doi\":" + jsonString(row.doi)
                + ",\"citations\":" + std::to_string(row.citations)
                + ",\"note\":" + (row.note.empty() ? std::string{"null"} : jsonString(row.note)) + "}";
            if (jsonBytes.size() + object.size() + 1 > static_cast<std::size_t>(kLimits.maximumBytes))
                break;
            jsonBytes += object;
        }
        jsonBytes += "]";
        quillbrae::testing::writeFile(csv(), csvBytes);
        quillbrae::testing::writeFile(json(), jsonBytes);
    }
};

const BenchmarkFiles& files()
{
    static const BenchmarkFiles instance;
    return instance;
}

void reportMegabytesPerSecond(benchmark::State& state, std::size_t bytes)
{
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["MB/s"] = benchmark::Counter(
        static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Import as the app does it: parse, type, check, then canonical bytes and their SHA-256.
void BM_ImportCSV(benchmark::State& state)
{
    const std::string& bytes = files().csvBytes;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto dataset = TabularImporter::parseCSV(bytes, kLimits, {});
        benchmark::DoNotOptimize(dataset.canonicalHash({}));
        rows = dataset.rowCount();
    }
    reportMegabytesPerSecond(state, bytes.size());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ImportCSV)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ImportJSON(benchmark::State& state)
{
    const std::string& bytes = files().jsonBytes;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto dataset = TabularImporter::parseJSON(bytes, kLimits, {});
        benchmark::DoNotOptimize(dataset.canonicalHash({}));
        rows = dataset.rowCount();
    }
    reportMegabytesPerSecond(state, bytes.size());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ImportJSON)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Ours warm in this process (the app's import runs in its long-lived process) beside pandas.read_csv
// of the same file, pair after pair.
void BM_ImportCSVVsPandasRead(benchmark::State& state)
{
    using namespace quillbrae::bench;
    if (!pythonModuleAvailable("pandas")) {
        state.SkipWithError("pandas is not installed (scripts/install-deps installs python3-pandas)");
        return;
    }
    const std::string& bytes = files().csvBytes;
    const std::string path = files().csv().string();
    compareInAlternation(
        state,
        [&] {
            return timeCall([&] {
                const auto dataset = TabularImporter::parseCSV(bytes, kLimits, {});
                benchmark::DoNotOptimize(dataset.canonicalHash({}));
            });
        },
        "pandas.read_csv", [&] { return runPythonWork("pandas", "pandas.read_csv(sys.argv[1])", {path}).time; });
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportCSVVsPandasRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Ours warm beside jq -c . on the JSON file, its whole process timed (jq starts in a few
// milliseconds).
void BM_ImportJSONVsJq(benchmark::State& state)
{
    using namespace quillbrae::bench;
    if (secondsToRun("command -v jq") < 0) {
        state.SkipWithError("jq is not installed (scripts/install-deps installs it)");
        return;
    }
    const std::string& bytes = files().jsonBytes;
    const std::string command = "jq -c . '" + files().json().string() + "'";
    compareInAlternation(
        state,
        [&] {
            return timeCall([&] {
                const auto dataset = TabularImporter::parseJSON(bytes, kLimits, {});
                benchmark::DoNotOptimize(dataset.canonicalHash({}));
            });
        },
        "jq -c .", [&] { return timeShellCommand(command); });
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportJSONVsJq)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// --- A table far beyond the app's limits: 1,000,000 rows of 10 columns ---------------------------

constexpr std::int64_t kLargeRows = 1'000'000;
constexpr TabularImportLimits kLargeLimits{
    .maximumBytes = 1'000'000'000, .maximumRows = kLargeRows, .maximumColumns = 1'000};

// Ids, years and counts; three kinds of doubles; a boolean; a categorical text of twelve values, a
// name of about 200,000 values and a free note that is empty in a quarter of the rows: about 113
// bytes a row. Written once per run into a private temporary folder.
struct LargeTable {
    quillbrae::testing::TemporaryDirectory folder;
    std::size_t bytes = 0;

    std::filesystem::path csv() const { return folder / "large.csv"; }
    std::filesystem::path peakFile() const { return folder / "peak"; }

    LargeTable()
    {
        static const char* const kCategories[] = {"article", "book",   "chapter", "thesis", "report", "preprint",
                                                  "dataset", "poster", "talk",    "patent", "review", "letter"};
        static const char* const kWords[] = {"graph",  "model", "survey", "tabular", "data",   "citation",
                                             "review", "wild",  "study",  "method",  "result", "sample"};
        std::mt19937_64 random{20240613};
        std::string text = "id,year,citations,score,ratio,weight,open,category,name,note\n";
        text.reserve(static_cast<std::size_t>(kLargeRows) * 120);
        for (std::int64_t id = 1; id <= kLargeRows; ++id) {
            text += std::to_string(id);
            text += ',' + std::to_string(1900 + random() % 125);
            text += ',' + std::to_string(random() % 50'000);
            text += ',' + shortestText(static_cast<double>(random() % 1'000'000) / 1000.0);
            text += ',' + shortestText(static_cast<double>(random() % 100'000) / 99'991.0);
            text += ',' + std::to_string(random() % 500) + '.' + std::to_string(random() % 10);
            text += random() % 2 == 0 ? ",true" : ",false";
            text += ',';
            text += kCategories[random() % std::size(kCategories)];
            text += ",author" + std::to_string(random() % 200'000);
            text += ',';
            if (random() % 4 != 0) {
                const int words = 4 + static_cast<int>(random() % 4);
                for (int word = 0; word < words; ++word) {
                    text += word == 0 ? "" : " ";
                    text += kWords[random() % std::size(kWords)];
                }
            }
            text += '\n';
        }
        bytes = text.size();
        quillbrae::testing::writeFile(csv(), text);
    }
};

const LargeTable& largeTable()
{
    static const LargeTable instance;
    return instance;
}

// In a fresh process: read the file, import it as the app imports (types, checks, the version's
// hash) and profile every column with the correlations, as the analysis service does.
void importAndProfileLargeTable(const std::vector<std::string>& arguments)
{
    quillbrae::TabularDataset dataset = [&] {
        // The file's bytes are let go once the table holds its cells.
        const std::string bytes = quillbrae::testing::readFile(arguments.at(0));
        return TabularImporter::parseCSV(bytes, kLargeLimits, {});
    }();
    benchmark::DoNotOptimize(dataset.canonicalHash({}));
    const auto contract = quillbrae::LocalDatasetAnalyzer::profile(dataset, "large.csv", [](double) {}, {});
    if (dataset.rowCount() != static_cast<std::size_t>(kLargeRows) || contract.columns().size() != 10)
        throw std::runtime_error("the large table was not read whole");
    quillbrae::bench::writePeakResidentMemory(arguments);
}

// pandas on the same file: read_csv, `describe` (the describe() call) and the correlations.
void compareLargeTableWithPandas(benchmark::State& state, const std::string& describe)
{
    using namespace quillbrae::bench;
    if (!pythonModuleAvailable("pandas")) {
        state.SkipWithError("pandas is not installed (scripts/install-deps installs python3-pandas)");
        return;
    }
    const LargeTable& table = largeTable();
    std::vector<double> oursPeaks;
    std::vector<double> peerPeaks;
    compareInAlternation(
        state,
        [&] {
            const MeasuredRun run =
                timeFreshProcessWithPeak("import-profile-large", {table.csv().string()}, table.peakFile());
            oursPeaks.push_back(run.peakMiB);
            return run.time;
        },
        "pandas read_csv + " + describe + " + corr",
        [&] {
            const MeasuredRun run = runPythonWork(
                "pandas", "frame = pandas.read_csv(sys.argv[1])\nframe." + describe + "\nframe.corr(numeric_only=True)",
                {table.csv().string()});
            peerPeaks.push_back(run.peakMiB);
            return run.time;
        });
    reportPeakMemory(state, oursPeaks, peerPeaks);
    state.counters["MB"] = static_cast<double>(table.bytes) / 1e6;
}

// describe(include="all"): every column, as the profile covers every column (counts, distinct
// values and the most frequent ones of texts).
void BM_LargeTableImportProfileVsPandasDescribeAll(benchmark::State& state)
{
    compareLargeTableWithPandas(state, "describe(include='all')");
}
BENCHMARK(BM_LargeTableImportProfileVsPandasDescribeAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// describe() as pandas does by default: the numeric columns only, less work than ours.
void BM_LargeTableImportProfileVsPandasDescribe(benchmark::State& state)
{
    compareLargeTableWithPandas(state, "describe()");
}
BENCHMARK(BM_LargeTableImportProfileVsPandasDescribe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// DuckDB's summary of the same file, the far anchor. Debian 12 packages no DuckDB, so this runs
// only where a duckdb program is on PATH.
void BM_LargeTableImportProfileVsDuckDB(benchmark::State& state)
{
    using namespace quillbrae::bench;
    if (secondsToRun("command -v duckdb") < 0) {
        state.SkipWithError("duckdb is not installed (Debian 12 has no package of it)");
        return;
    }
    const LargeTable& table = largeTable();
    compareInAlternation(
        state,
        [&] { return timeFreshProcessWithPeak("import-profile-large", {table.csv().string()}, table.peakFile()).time; },
        "duckdb SUMMARIZE",
        [&] {
            return timeProgram(
                {"duckdb", "-c", "SUMMARIZE SELECT * FROM read_csv_auto('" + table.csv().string() + "')"});
        });
    state.counters["MB"] = static_cast<double>(table.bytes) / 1e6;
}
BENCHMARK(BM_LargeTableImportProfileVsDuckDB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return quillbrae::bench::benchmarkMain(argc, argv, {{"import-profile-large", importAndProfileLargeTable}});
}
