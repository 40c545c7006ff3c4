#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "Studio/CooperativeVisualizationExportRenderer.h"
#include "Studio/ProductionVisualizationExportEncoder.h"
#include "Studio/VisualizationPersistence.h"
#include "Studio/VisualizationStudioState.h"
#include "Tabular/TabularImporter.h"
#include "Visualization/VisualizationDataPipeline.h"

#include "CommandTiming.h"
#include "GeneratedBibliography.h"
#include "PeakResidentMemory.h"
#include "TemporaryAppStore.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

using namespace quillbrae;
using namespace quillbrae::bench;

constexpr TabularImportLimits kLimits = kStandardTabularImportLimits;

// A bibliography of 100,000 rows in 25 MB, the most an import takes, written once per run.
struct BibliographyFile {
    testing::TemporaryDirectory folder;
    std::size_t bytes = 0;

    std::filesystem::path csv() const { return folder / "bibliography.csv"; }
    std::filesystem::path peakFile() const { return folder / "peak"; }

    BibliographyFile()
    {
        const std::string text =
            generatedBibliographyCSV(static_cast<std::size_t>(kLimits.maximumBytes), kLimits.maximumRows);
        bytes = text.size();
        testing::writeFile(csv(), text);
    }
};

const BibliographyFile& bibliography()
{
    static const BibliographyFile instance;
    return instance;
}

// The chart the studio is set to, as the user sets it.
void chooseChart(VisualizationStudioState& state, const std::string& chart)
{
    if (chart == "mean-citations-by-year") {
        state.selectedTemplate = VisualizationTemplate::line;
        state.mappings = {{VisualizationChannel::x, "year"}, {VisualizationChannel::y, "citations"}};
        state.aggregationOperation = VisualizationAggregationOperation::mean;
        state.aggregationField = "citations";
        state.groupBy = {"year"};
        return;
    }
    // The first preset as it comes, a bar of every row.
    const auto preset =
        std::ranges::find(state.recommendations, VisualizationTemplate::bar, &VisualizationRecommendation::template_);
    if (preset == state.recommendations.end() || !preset->isCompatible)
        throw std::runtime_error("no bar preset for the bibliography");
    state.apply(*preset);
}

// In a fresh process, every step on the road of one file: read and import it, accept it as a
// dataset version of a project in a store, open the studio on it (its rows loaded back and proven
// against their hash), make the chart and export it as SVG, PNG, PDF and HTML. Writes how far the
// process's peak memory rose above what it held before the file was read, in KiB.
void importChartAndExport(const std::vector<std::string>& arguments)
{
    int argc = 1;
    char name[] = "DatasetChartExportBenchmark";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QGuiApplication application(argc, argv);
    testing::TemporaryAppStore store;
    const auto project = std::make_shared<ResearchProject>("Bibliometrics");
    store.context().insert(project);
    const long before = testing::peakResidentKilobytes();

    std::shared_ptr<DatasetVersionEntity> version;
    {
        // The file's bytes are let go once the table holds its cells, as the import does.
        const TabularDataset imported = [&] {
            const std::string bytes = testing::readFile(arguments.at(0));
            return TabularImporter::parseCSV(bytes, kLimits, {});
        }();
        version = AcceptedDatasetVersionWriter::persistAcceptedVersion(imported,
                                                                       {.name = "Bibliography",
                                                                        .sourceName = "bibliography.csv",
                                                                        .format = DatasetVersionFormat::csv,
                                                                        .origin = "imported"},
                                                                       project, /*save=*/true, store.context());
    }

    const TabularDataset dataset = visualizationDataset(*version);
    VisualizationStudioState state(*version, dataset, std::nullopt);
    chooseChart(state, arguments.at(1));
    const VisualizationSpec specification = state.makeSpecification();
    const VisualizationRendererPayload payload(
        specification,
        VisualizationDataPipeline{}.project(dataset, specification.datasetContentHash, specification, {}));
    for (const VisualizationExportFormat format : {VisualizationExportFormat::svg, VisualizationExportFormat::png,
                                                   VisualizationExportFormat::pdf, VisualizationExportFormat::html}) {
        const VisualizationExportRequest request{.payload = payload, .format = format};
        const VisualizationRenderedExport rendered = CooperativeVisualizationExportRenderer().render(request, {}, {});
        const QByteArray file = ProductionVisualizationExportEncoder().encode(rendered.svg, request, {}, {});
        if (file.isEmpty())
            throw std::runtime_error("an empty export");
    }
    testing::writeFile(arguments.at(2), std::to_string(testing::peakResidentKilobytes() - before));
}

// The whole road, timed in a fresh process; the counters give the file's size, the rise of the
// peak memory and that rise as a multiple of the file's size.
void measureRoad(benchmark::State& state, const std::string& chart)
{
    const BibliographyFile& file = bibliography();
    std::vector<double> growths;
    for (auto _ : state) {
        const RunTime time =
            timeFirstCallInFreshProcess("import-chart-export", {file.csv().string(), chart, file.peakFile().string()});
        state.SetIterationTime(time.wallSeconds);
        growths.push_back(std::stod(testing::readFile(file.peakFile())) * 1024);
    }
    const double growth = median(growths);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
    state.counters["peak_growth_MB"] = growth / 1e6;
    state.counters["peak_per_file_size"] = growth / static_cast<double>(file.bytes);
}

// Mean citations by year: the rows reduced to one point a year.
void BM_ImportChartExportMeanCitationsByYear(benchmark::State& state)
{
    measureRoad(state, "mean-citations-by-year");
}
BENCHMARK(BM_ImportChartExportMeanCitationsByYear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One bar per row: 100,000 bars and labels, every row in the HTML page's table.
void BM_ImportChartExportBarOfEveryRow(benchmark::State& state)
{
    measureRoad(state, "bar-of-every-row");
}
BENCHMARK(BM_ImportChartExportBarOfEveryRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain(argc, argv, {{"import-chart-export", importChartAndExport}});
}
