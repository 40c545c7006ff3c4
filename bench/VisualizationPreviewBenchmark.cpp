#include "Charts/VisualizationPreviewScene.h"
#include "Charts/VisualizationSVGSafetyCheck.h"
#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "Studio/VisualizationDataTable.h"
#include "Studio/VisualizationRecommendationsSection.h"
#include "Studio/VisualizationStudioEditorColumn.h"
#include "Studio/VisualizationStudioPreview.h"
#include "Studio/VisualizationStudioPreviewColumn.h"
#include "Studio/VisualizationStudioPreviewPane.h"
#include "Studio/VisualizationStudioSheet.h"
#include "Visualization/VisualizationDataPipeline.h"

#include "ChartPayloads.h"
#include "EventLoopBlocks.h"
#include "TemporaryAppStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace quillbrae;

constexpr int kRowCount = 100'000;

// 100,000 papers: 40 venues in 8 regions, 30 years, citation counts and scores, and a title of
// its own for each.
TabularDataset papers()
{
    std::vector<TabularRow> rows;
    rows.reserve(kRowCount);
    for (int i = 0; i < kRowCount; ++i)
        rows.push_back({TabularValue::string("Venue " + std::to_string(i % 40)),
                        TabularValue::string("Region " + std::to_string(i % 8)), TabularValue::integer(1990 + i % 30),
                        TabularValue::integer((i * 7919) % 500), TabularValue::double_((i % 1000) / 10.0),
                        TabularValue::string("On the citation of paper " + std::to_string((i * 7919) % kRowCount))});
    return TabularDataset{{{"venue", TabularType::string},
                           {"region", TabularType::string},
                           {"year", TabularType::integer},
                           {"citations", TabularType::integer},
                           {"score", TabularType::double_},
                           {"title", TabularType::string}},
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

// One drawing of the preview as the studio draws it off the main thread, and the data table given
// the new rows on it: the chart's rows projected, its payload, its scene painted at 960 by 560.
// Alternates between two fields so that every round changes the mapping.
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
    VisualizationDataTable table;
    bool flip = false;
    std::size_t projectedRows = 0;
    for (auto _ : benchmarkState) {
        const char* field = flip ? second : first;
        flip = !flip;
        studio.state->mappings[changed] = field;
        if (aggregation)
            studio.state->groupBy = {field};
        const VisualizationSpec specification = studio.state->makeSpecification();
        auto payload = std::make_shared<const VisualizationRendererPayload>(
            specification, VisualizationDataPipeline{}.project(studio.dataset, studio.hash, specification, {}));
        const QImage image = previewImage(*payload, {}, {});
        table.setDataset(std::shared_ptr<const TabularDataset>(payload, &payload->dataset()));
        projectedRows = payload->dataset().rowCount();
        benchmark::DoNotOptimize(image.constBits());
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

// Every row as a bar with its label, the chart the first preset makes of a table like this one.
void BM_PreviewOfAHundredThousandBarsAfterMappingChange(benchmark::State& state)
{
    measureMappingChanges(state, VisualizationTemplate::bar, VisualizationChannel::y, "citations", "score",
                          {{VisualizationChannel::x, "venue"}}, std::nullopt);
}
BENCHMARK(BM_PreviewOfAHundredThousandBarsAfterMappingChange)->Unit(benchmark::kMillisecond)->MinTime(2);

// 100,000 days of a measure that wanders: a line through them has no point twice, so no two of
// its segments are alike.
TabularDataset wanderingMeasure()
{
    std::vector<TabularRow> rows;
    rows.reserve(kRowCount);
    std::uint32_t state = 12345;
    double level = 0;
    for (int day = 0; day < kRowCount; ++day) {
        state = state * 1'664'525U + 1'013'904'223U;
        level += static_cast<double>(state >> 8) / static_cast<double>(1U << 24) - 0.5;
        rows.push_back({TabularValue::integer(day), TabularValue::double_(level)});
    }
    return TabularDataset{{{"day", TabularType::integer}, {"level", TabularType::double_}}, std::move(rows), {}};
}

// The preview of a line through 100,000 distinct points, with its label for every point: the scene
// laid out and painted at 960 by 560, as the studio draws it off the main thread; solid, and dashed
// as where meaning must not rest on colour alone.
void BM_PreviewOfAHundredThousandDistinctPointsLine(benchmark::State& state)
{
    TabularDataset dataset = wanderingMeasure();
    VisualizationSpec specification = testing::chartOf(
        VisualizationTemplate::line, {{VisualizationChannel::x, "day"}, {VisualizationChannel::y, "level"}}, dataset);
    const VisualizationRendererPayload payload(std::move(specification), std::move(dataset));
    const VisualizationRenderAppearance appearance{.highContrast = false,
                                                   .differentiateWithoutColor = state.range(0) == 1};
    for (auto _ : state) {
        const QImage image = previewImage(payload, appearance, {});
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = kRowCount;
    state.counters["marks painted"] =
        static_cast<double>(VisualizationRenderer::previewScene(payload, appearance).marks.size());
}
BENCHMARK(BM_PreviewOfAHundredThousandDistinctPointsLine)
    ->Arg(0) // solid
    ->Arg(1) // dashed
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The SVG document of the point chart above, written once: about 2 MB, one element per point.
std::string tenThousandPointsSVG()
{
    OpenedStudio studio;
    studio.state->selectedTemplate = VisualizationTemplate::scatter;
    studio.state->mappings = {{VisualizationChannel::x, "year"}, {VisualizationChannel::y, "citations"}};
    studio.state->limit = 10'000;
    const VisualizationSpec specification = studio.state->makeSpecification();
    const VisualizationRendererPayload payload(
        specification, VisualizationDataPipeline{}.project(studio.dataset, studio.hash, specification, {}));
    return VisualizationRenderer::svg(VisualizationRenderer::scene(payload, {}));
}

// The safety check of that document, which reads it whole.
void BM_SafetyCheckOfTenThousandPoints(benchmark::State& state)
{
    const std::string svg = tenThousandPointsSVG();
    for (auto _ : state)
        benchmark::DoNotOptimize(VisualizationExportService::validatedSVG(svg));
    state.counters["bytes"] = static_cast<double>(svg.size());
}
BENCHMARK(BM_SafetyCheckOfTenThousandPoints)->Unit(benchmark::kMillisecond)->MinTime(2);

// The preview's data table of 100,000 rows sorted by one column, as a click on its header does:
// numbers, a text of 40 values, a text of 100,000 values. Every click after the first on one
// column, ascending and descending in turn.
void BM_DataTableSortOfAHundredThousandRows(benchmark::State& state)
{
    const auto dataset = std::make_shared<const TabularDataset>(papers());
    VisualizationDataTable table;
    table.setDataset(dataset);
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state)
        table.toggleSort(column); // ascending and descending in turn
    state.SetLabel(dataset->columns()[static_cast<std::size_t>(column)].name);
    state.counters["rows"] = static_cast<double>(dataset->rowCount());
}
BENCHMARK(BM_DataTableSortOfAHundredThousandRows)
    ->Arg(3) // citations
    ->Arg(4) // score
    ->Arg(0) // venue
    ->Arg(5) // title
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The first click on a column's header of rows just shown, when its texts are collated: the
// table is given its rows anew before each click, unsorted.
void BM_DataTableFirstSortOfAHundredThousandRows(benchmark::State& state)
{
    const auto dataset = std::make_shared<const TabularDataset>(papers());
    VisualizationDataTable table;
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        table.showUnsorted(dataset);
        state.ResumeTiming();
        table.toggleSort(column);
    }
    state.SetLabel(dataset->columns()[static_cast<std::size_t>(column)].name);
    state.counters["rows"] = static_cast<double>(dataset->rowCount());
}
BENCHMARK(BM_DataTableFirstSortOfAHundredThousandRows)
    ->Arg(3) // citations
    ->Arg(0) // venue
    ->Arg(5) // title
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Records the longest time the main thread was away from its event loop: a timer that fires
// whenever the loop is free notes each gap between two of its turns.
class MainThreadBlocks {
public:
    MainThreadBlocks()
    {
        turns_.setInterval(0);
        QObject::connect(&turns_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        turns_.start();
    }

    double longestMilliseconds() const { return static_cast<double>(longest_) / 1e6; }

private:
    QTimer turns_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The studio opened on the 100,000 papers, the real sheet offscreen, once its rows are read.
struct OpenedSheet {
    OpenedSheet()
    {
        const auto project = std::make_shared<ResearchProject>("Bibliometrics");
        store.context().insert(project);
        const auto version = AcceptedDatasetVersionWriter::persistAcceptedVersion(
            papers(),
            {.name = "Papers", .sourceName = "papers.csv", .format = DatasetVersionFormat::csv, .origin = "imported"},
            project, /*save=*/true, store.context());
        sheet.emplace(store.context(), VisualizationStudioInputs{project, version, {version}, nullptr});
        sheet->resize(1200, 860);
        sheet->show();
        waitFor([&] { return sheet->model().isReady() && sheet->editorColumn() != nullptr; });
    }

    VisualizationStudioPreviewPane& pane() const { return *sheet->previewColumn()->pane(); }

    // Turns the event loop until `done` holds.
    void waitFor(const std::function<bool()>& done)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done())
                waiting.quit();
        });
        poll.start(1);
        waiting.exec();
    }

    testing::TemporaryAppStore store;
    std::optional<VisualizationStudioSheet> sheet;
    QEventLoop waiting;
};

// A click on a preset of the studio opened on 100,000 rows: the time until the preview shows the
// preset's chart, and the longest the main thread was busy meanwhile, the click's own work
// included. Before each click the template is cleared, so that every click draws anew. The presets
// of this table: a bar of every row with its label, a line over the years through every row, and a
// point for every row.
void BM_PresetChoiceOnAHundredThousandRows(benchmark::State& state)
{
    OpenedSheet opened;
    VisualizationStudioSheet& sheet = *opened.sheet;
    VisualizationStudioPreviewPane& pane = opened.pane();
    const auto preset = static_cast<std::size_t>(state.range(0));
    VisualizationRecommendationRow* row = sheet.editorColumn()->recommendationsSection()->rows().at(preset);
    const VisualizationTemplate chosen = sheet.model().state()->recommendations.at(preset).template_;

    std::vector<double> shownMilliseconds;
    double longestBlock = 0;
    for (auto _ : state) {
        sheet.model().editState([](VisualizationStudioState& edited) { edited.selectedTemplate.reset(); });
        opened.waitFor([&] { return !pane.isDrawing() && !pane.preview().payload; });
        MainThreadBlocks blocks;
        QElapsedTimer shown;
        shown.start();
        QTimer::singleShot(0, row, &QAbstractButton::click);
        opened.waitFor([&] {
            return !pane.isDrawing() && pane.preview().payload
                && pane.preview().payload->specification().template_ == chosen;
        });
        const double milliseconds = static_cast<double>(shown.nsecsElapsed()) / 1e6;
        state.SetIterationTime(milliseconds / 1000);
        shownMilliseconds.push_back(milliseconds);
        longestBlock = std::max(longestBlock, blocks.longestMilliseconds());
    }
    std::ranges::sort(shownMilliseconds);
    state.SetLabel(sheet.model().state()->recommendations.at(preset).name);
    state.counters["rows"] = kRowCount;
    state.counters["shown_median_ms"] = shownMilliseconds[shownMilliseconds.size() / 2];
    state.counters["shown_max_ms"] = shownMilliseconds.back();
    state.counters["longest_main_thread_block_ms"] = longestBlock;
}
BENCHMARK(BM_PresetChoiceOnAHundredThousandRows)
    ->Arg(0) // bar
    ->Arg(1) // line
    ->Arg(2) // scatter
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

// A new title for a chart of points of the 100,000 rows while the data table is sorted by their
// 100,000 distinct titles: the longest the main thread was busy until the new chart and its rows
// were shown, sorted again.
void BM_ChartChangeWithTheTableSortedByTitle(benchmark::State& state)
{
    OpenedSheet opened;
    VisualizationStudioPreviewPane& pane = opened.pane();
    VisualizationStudioModel& model = opened.sheet->model();
    model.editState([](VisualizationStudioState& edited) { edited.apply(edited.recommendations.at(2)); });
    opened.waitFor([&] { return !pane.isDrawing() && pane.preview().payload; });
    pane.dataTable()->toggleSort(5); // title
    std::vector<double> longestBlocks;
    int round = 0;
    for (auto _ : state) {
        const std::string title = "Papers " + std::to_string(++round);
        const bench::EventLoopRun run = bench::runInEventLoop(
            [&] { model.editState([&](VisualizationStudioState& edited) { edited.title = title; }); },
            [&] { return !pane.isDrawing() && pane.preview().payload->specification().title == title; });
        state.SetIterationTime(run.longestBlockMilliseconds / 1000);
        longestBlocks.push_back(run.longestBlockMilliseconds);
    }
    std::ranges::sort(longestBlocks);
    state.counters["rows"] = kRowCount;
    state.counters["longest_block_median_ms"] = longestBlocks[longestBlocks.size() / 2];
    state.counters["longest_block_max_ms"] = longestBlocks.back();
}
BENCHMARK(BM_ChartChangeWithTheTableSortedByTitle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    // The preview is drawn with Qt's painter, and the studio is a real window; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
