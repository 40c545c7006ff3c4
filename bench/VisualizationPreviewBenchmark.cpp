#include "Charts/VisualizationSVGSafetyCheck.h"
#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Research/DatasetVersionEntity.h"
#include "Studio/VisualizationDataTable.h"
#include "Studio/VisualizationSVGRasterizer.h"
#include "Studio/VisualizationStudioPreview.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace quillbrae;

constexpr int kRowCount = 100'000;

// 100,000 papers: 40 venues in 8 regions, 30 years, citation counts and scores.
TabularDataset papers()
{
    std::vector<TabularRow> rows;
    rows.reserve(kRowCount);
    for (int i = 0; i < kRowCount; ++i)
        rows.push_back({TabularValue::string("Venue " + std::to_string(i % 40)),
                        TabularValue::string("Region " + std::to_string(i % 8)), TabularValue::integer(1990 + i % 30),
                        TabularValue::integer((i * 7919) % 500), TabularValue::double_((i % 1000) / 10.0)});
    return TabularDataset{{{"venue", TabularType::string},
                           {"region", TabularType::string},
                           {"year", TabularType::integer},
                           {"citations", TabularType::integer},
                           {"score", TabularType::double_}},
                          std::move(rows),
                          {}};
}

// The studio's state and the rows it was opened on, the rows' hash proven once as on loading.
struct OpenedStudio {
    OpenedStudio()
    {
        version.setContentHash(QString::fromStdString(hash));
        version.setRowCount(kRowCount);
        state.emplace(version, dataset, std::nullopt);
    }

    TabularDataset dataset = papers();
    std::string hash = dataset.canonicalHash({});
    DatasetVersionEntity version{nullptr, 1, "scope"};
    std::optional<VisualizationStudioState> state;
};

// One redraw of the preview after the user picked another field for a channel: the chart's rows
// projected again, its payload, scene, SVG, safety check and 960 by 560 raster, and the data table
// given the new rows. Alternates between two fields so that every round changes the mapping.
void measureMappingChanges(benchmark::State& benchmarkState, VisualizationTemplate chartTemplate,
                           VisualizationChannel changed, const char* first, const char* second,
                           const std::map<VisualizationChannel, std::string>& others,
                           std::optional<VisualizationAggregationOperation> aggregation,
                           std::optional<std::int64_t> limit = std::nullopt)
{
    OpenedStudio studio;
    studio.state->selectedTemplate = chartTemplate;
    studio.state->mappings = others;
    studio.state->aggregationOperation = aggregation;
    if (aggregation)
        studio.state->aggregationField = "citations";
    studio.state->limit = limit;
    VisualizationStudioPreviewBuilder builder;
    VisualizationDataTable table;
    bool flip = false;
    std::size_t projectedRows = 0;
    for (auto _ : benchmarkState) {
        const char* field = flip ? second : first;
        flip = !flip;
        studio.state->mappings[changed] = field;
        if (aggregation)
            studio.state->groupBy = {field};
        const VisualizationStudioPreview preview =
            builder.preview(*studio.state, studio.dataset, studio.hash, VisualizationRenderAppearance{});
        if (!preview.payload || preview.image.isNull()) {
            benchmarkState.SkipWithError(preview.payload ? "the chart was not drawn" : "no chart was made");
            return;
        }
        table.setDataset(std::shared_ptr<const TabularDataset>(preview.payload, &preview.payload->dataset()));
        projectedRows = preview.payload->dataset().rows().size();
        benchmark::DoNotOptimize(preview.image.constBits());
    }
    benchmarkState.counters["projected rows"] = static_cast<double>(projectedRows);
}

// Citations summed per venue, then per region.
void BM_PreviewOfAggregatedBarsAfterMappingChange(benchmark::State& state)
{
    measureMappingChanges(state, VisualizationTemplate::bar, VisualizationChannel::x, "venue", "region",
                          {{VisualizationChannel::y, "citations"}}, VisualizationAggregationOperation::sum);
}
BENCHMARK(BM_PreviewOfAggregatedBarsAfterMappingChange)->Unit(benchmark::kMillisecond)->MinTime(2);

// The first 10,000 rows, the most a chart's row limit keeps, drawn as points: year against
// citations, then against score.
void BM_PreviewOfTenThousandPointsAfterMappingChange(benchmark::State& state)
{
    measureMappingChanges(state, VisualizationTemplate::scatter, VisualizationChannel::y, "citations", "score",
                          {{VisualizationChannel::x, "year"}}, std::nullopt, 10'000);
}
BENCHMARK(BM_PreviewOfTenThousandPointsAfterMappingChange)->Unit(benchmark::kMillisecond)->MinTime(2);

// The SVG document of the point chart above, written once: about 2 MB, one element per point.
std::string tenThousandPointsSVG()
{
    OpenedStudio studio;
    studio.state->selectedTemplate = VisualizationTemplate::scatter;
    studio.state->mappings = {{VisualizationChannel::x, "year"}, {VisualizationChannel::y, "citations"}};
    studio.state->limit = 10'000;
    const VisualizationStudioPreview preview = VisualizationStudioPreviewBuilder{}.preview(
        *studio.state, studio.dataset, studio.hash, VisualizationRenderAppearance{});
    if (!preview.payload)
        return {};
    return VisualizationRenderer::svg(VisualizationRenderer::scene(*preview.payload, {}));
}

// Two steps of that redraw on their own, the two that read the whole document: the safety check,
// and the raster drawn by Qt SVG, which parses the document again and paints every mark.
void BM_SafetyCheckOfTenThousandPoints(benchmark::State& state)
{
    const std::string svg = tenThousandPointsSVG();
    for (auto _ : state)
        benchmark::DoNotOptimize(VisualizationExportService::validatedSVG(svg));
    state.counters["bytes"] = static_cast<double>(svg.size());
}
BENCHMARK(BM_SafetyCheckOfTenThousandPoints)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RasterOfTenThousandPoints(benchmark::State& state)
{
    const std::string svg = VisualizationExportService::validatedSVG(tenThousandPointsSVG());
    for (auto _ : state) {
        const QImage image =
            VisualizationExportService::rasterizedImage(QByteArrayView(svg.data(), static_cast<qsizetype>(svg.size())),
                                                        960, 560, 1, VisualizationExportBackground::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RasterOfTenThousandPoints)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // The raster is drawn with Qt's painter, which needs an application; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
