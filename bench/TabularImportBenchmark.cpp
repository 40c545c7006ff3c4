#include "Tabular/TabularImporter.h"

#include "CommandTiming.h"
#include "ExternalProgram.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quillbrae::TabularImporter;
using quillbrae::TabularImportLimits;

constexpr TabularImportLimits kLimits{.maximumBytes = 25'000'000, .maximumRows = 100'000, .maximumColumns = 1'000};

// One generated bibliography-like row: integers, doubles, booleans, short and long texts (some
// quoted with commas and quotation marks, some with accents), and an often-empty column.
struct GeneratedRow {
    long long id;
    std::string title;
    int year;
    double score;
    bool open;
    std::string author;
    std::string doi;
    long long citations;
    std::string note;
};

GeneratedRow generatedRow(std::mt19937_64& random, long long id)
{
    static const char* const kWords[] = {"analysis", "of",   "tabular", "data",  "citation", "graphs", "in",      "the",
                                         "wild",     "Über", "café",    "naïve", "model",    "survey", "learning"};
    static const char* const kAuthors[] = {"Müller, Jörg", "Smith, Jane",  "Łukasiewicz, Jan", "García, Ana",
                                           "Nguyễn, Văn",  "O'Brien, Pat", "Zhang, Wei"};
    const auto word = [&] { return std::string{kWords[random() % std::size(kWords)]}; };
    GeneratedRow row;
    row.id = id;
    const auto appendWords = [&](std::string& text, int count) {
        for (int i = 0; i < count; ++i) {
            if (i != 0)
                text += ' ';
            text += word();
        }
    };
    appendWords(row.title, 6 + static_cast<int>(random() % 6));
    if (random() % 4 == 0)
        row.title += ", \"revisited\"";
    row.year = 1900 + static_cast<int>(random() % 125);
    row.score = static_cast<double>(random() % 1'000'000) / 997.0;
    row.open = random() % 2 == 0;
    row.author = kAuthors[random() % std::size(kAuthors)];
    row.doi = "10." + std::to_string(1000 + random() % 9000) + "/j.x." + std::to_string(random() % 100'000'000);
    row.citations = static_cast<long long>(random() % 50'000);
    if (random() % 3 != 0)
        appendWords(row.note, 21 + static_cast<int>(random() % 10));
    return row;
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string shortestText(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(17);
    stream << value;
    return stream.str();
}

// The two input files, made once per run in a private temporary folder and removed at exit.
struct BenchmarkFiles {
    quillbrae::testing::TemporaryDirectory folder;
    std::string csvBytes;
    std::string jsonBytes;

    std::filesystem::path csv() const { return folder / "rows.csv"; }
    std::filesystem::path json() const { return folder / "rows.json"; }

    BenchmarkFiles()
    {
        std::mt19937_64 random{20240613};
        csvBytes = "id,title,year,score,open,author,doi,citations,note\n";
        for (long long id = 1; id <= kLimits.maximumRows; ++id) {
            const GeneratedRow row = generatedRow(random, id);
            std::string line = std::to_string(row.id) + ',' + csvField(row.title) + ',' + std::to_string(row.year) + ','
                + shortestText(row.score) + ',' + (row.open ? "true" : "false") + ',' + csvField(row.author) + ','
                + row.doi + ',' + std::to_string(row.citations) + ',' + csvField(row.note) + '\n';
            if (csvBytes.size() + line.size() > static_cast<std::size_t>(kLimits.maximumBytes))
                break;
            csvBytes += line;
        }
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
        rows = dataset.rows().size();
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
        rows = dataset.rows().size();
    }
    reportMegabytesPerSecond(state, bytes.size());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ImportJSON)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// pandas.read_csv alone, timed inside the interpreter so that starting Python and importing pandas
// are not counted against it. The Debian interpreter is the one python3-pandas installs into.
void BM_PandasReadCSV(benchmark::State& state)
{
    const std::vector<std::string> command = {"/usr/bin/python3", "-c",
                                              "import sys, time, pandas; t = time.perf_counter(); "
                                              "pandas.read_csv(sys.argv[1]); print(time.perf_counter() - t)",
                                              files().csv().string()};
    for (auto _ : state)
        state.SetIterationTime(std::stod(quillbrae::testing::programOutput(command)));
    reportMegabytesPerSecond(state, files().csvBytes.size());
}
BENCHMARK(BM_PandasReadCSV)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// jq -c . on the JSON file, the whole process timed (jq starts in a few milliseconds).
void BM_JqCompact(benchmark::State& state)
{
    const std::string command = "jq -c . '" + files().json().string() + "'";
    for (auto _ : state) {
        const double seconds = quillbrae::bench::secondsToRun(command);
        if (seconds < 0)
            throw std::runtime_error{"command failed: " + command};
        state.SetIterationTime(seconds);
    }
    reportMegabytesPerSecond(state, files().jsonBytes.size());
}
BENCHMARK(BM_JqCompact)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
