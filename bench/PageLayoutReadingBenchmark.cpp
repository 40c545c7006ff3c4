// The on-device reading of a citation from a PDF's first page, per document of the typeset set of
// first pages (scripts/make-title-page-fixtures), beside the text extraction every scan already
// runs on the same files. Both open the file afresh each time, as the scan and the on-device pass
// do.

#include "Citation/PDFTextExtractor.h"
#include "Platform/RegularFile.h"
#include "Providers/PageLayoutCitationProvider.h"
#include "TitlePageFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace quillbrae;

const std::vector<testing::TitlePageFixture>& fixtures()
{
    static const std::vector<testing::TitlePageFixture> set = testing::titlePageFixtures();
    return set;
}

// Seconds per document, shown in the units of the benchmark's time column.
void countDocuments(benchmark::State& state, std::size_t documents)
{
    state.counters["per document"] = benchmark::Counter(static_cast<double>(state.iterations() * documents),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CitationFromFirstPageLayout(benchmark::State& state)
{
    if (fixtures().empty()) {
        state.SkipWithError("the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)");
        return;
    }
    for (auto _ : state) {
        for (const testing::TitlePageFixture& fixture : fixtures())
            benchmark::DoNotOptimize(PageLayoutCitationProvider().extract(RegularFile::open(fixture.file), {}));
    }
    countDocuments(state, fixtures().size());
}
BENCHMARK(BM_CitationFromFirstPageLayout)->Unit(benchmark::kMillisecond);

void BM_ScanTextExtractionOfTheSameFiles(benchmark::State& state)
{
    if (fixtures().empty()) {
        state.SkipWithError("the title-page fixtures were not typeset: pdflatex is missing (scripts/install-deps)");
        return;
    }
    for (auto _ : state) {
        for (const testing::TitlePageFixture& fixture : fixtures())
            benchmark::DoNotOptimize(PDFTextExtractor{}.extract(fixture.file, {}));
    }
    countDocuments(state, fixtures().size());
}
BENCHMARK(BM_ScanTextExtractionOfTheSameFiles)->Unit(benchmark::kMillisecond);

} // namespace
