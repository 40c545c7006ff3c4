// Exports of 100,000 citations in each text format, and the keys alone: every citation without a
// title, author or year, so every key is "untitled" and needs a suffix of its own, and a tenth of
// them sharing one key, the worst case for making keys unique. The time should grow with the
// number of citations, not with its square: the keys are timed at four sizes and fitted to N.
#include "Citation/CitationExportFormat.h"
#include "Citation/ExportCitationKeys.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using quillbrae::Citation;
using quillbrae::CitationAuthor;
using quillbrae::CitationExportFormat;

constexpr int kCitations = 100'000;

std::vector<Citation> untitledCitations(int count)
{
    std::vector<Citation> citations;
    citations.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0)
            citations.emplace_back("article", "A Title", std::vector<CitationAuthor>{{"Smith", "Jane"}}, 2020);
        else
            citations.emplace_back("misc", std::nullopt, std::vector<CitationAuthor>{}, std::nullopt);
    }
    return citations;
}

void BM_ExportCitationKeys(benchmark::State& state)
{
    std::vector<std::string> keys;
    for (const Citation& citation : untitledCitations(static_cast<int>(state.range(0))))
        keys.push_back(citation.citationKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(quillbrae::exportCitationKeys(keys));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExportCitationKeys)
    ->RangeMultiplier(4)
    ->Range(kCitations / 16, kCitations)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ExportFormat(benchmark::State& state)
{
    const auto format = CitationExportFormat::allCases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(format.displayName()));
    const auto citations = untitledCitations(kCitations);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = format.render(citations).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportFormat)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
