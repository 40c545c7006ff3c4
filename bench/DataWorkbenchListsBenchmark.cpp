// The data workbench of a project with ten thousand of each of its listed things: accepted dataset
// versions, each with a profile run, saved visualizations and comparisons; and the synthesis
// history of a project with ten thousand runs. What showing the
// workbench costs the main thread, and what one stored change costs it afterwards (a profile's
// progress, a chart's new title), from the save through the lists' models to the laid-out views. The
// lists are item models: a view draws only the rows in sight.

#include "DataWorkbench/AcceptedVersionsModel.h"
#include "DataWorkbench/ComparisonHistoryModel.h"
#include "DataWorkbench/DatasetComparisonPanel.h"
#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchView.h"
#include "DataWorkbench/SavedVisualizationsModel.h"
#include "EventLoopBlocks.h"
#include "Foundation/AppSettings.h"
#include "Foundation/StoredEntityUUID.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"
#include "ResearchEntities/DatasetEntity.h"
#include "Store/StoreChangeNotifier.h"
#include "Studio/VisualizationPersistence.h"
#include "Study/ModelSynthesisPanel.h"
#include "Study/StudyWorkflowController.h"
#include "Study/SynthesisHistoryModel.h"

#include "ChartPayloads.h"
#include "TabularValueShorthands.h"
#include "TemporaryAppStore.h"

#include "Tabular/TabularDataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace quillbrae;

constexpr int kRows = 10'000;

// The project and everything it lists, stored once for every benchmark.
class TenThousandOfEach {
public:
    TenThousandOfEach()
    {
        StoreContext& context = store.context();
        project = std::make_shared<ResearchProject>("Survey");
        context.insert(project);
        const TabularDataset table({{"region", TabularType::string}, {"revenue", TabularType::double_}},
                                   {{testing::text("North"), testing::real(1)}}, {});
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        // The version the charts are bound to is written as an import writes it; the others need
        // only what their rows show.
        const std::shared_ptr<DatasetVersionEntity> first =
            AcceptedDatasetVersionWriter::persistAcceptedVersion(table,
                                                                 {.name = "Regions",
                                                                  .sourceName = "regions.csv",
                                                                  .format = DatasetVersionFormat::csv,
                                                                  .origin = DatasetOrigin::imported},
                                                                 project, /*save=*/false, context);
        for (int row = 1; row < kRows; ++row) {
            const auto dataset =
                std::make_shared<DatasetEntity>(project, QStringLiteral("Table %1").arg(row), DatasetOrigin::imported);
            auto version = std::make_shared<DatasetVersionEntity>(dataset, 1, QString::number(row));
            version->setFormat(DatasetVersionFormat::csv);
            version->setIsAccepted(true);
            version->setRowCount(row);
            version->setContentHash(QString::number(row));
            version->setCreatedAt(start.addSecs(row));
            context.insert(version);
            auto profile = std::make_shared<AnalysisRunEntity>(version, version->scopeHash());
            profile->markFailed("timeout");
            context.insert(profile);
            auto comparison = std::make_shared<AnalysisRunEntity>(version, version->scopeHash());
            comparison->markRunningComparison(first->id());
            comparison->markFailed("timeout");
            context.insert(comparison);
        }
        context.save();
        VisualizationSpec chart =
            testing::chartOf(VisualizationTemplate::bar,
                             {{VisualizationChannel::x, "region"}, {VisualizationChannel::y, "revenue"}}, table);
        chart.datasetVersionID = uuidOf(first->id());
        chart.datasetContentHash = first->contentHash()->toStdString();
        // One chart saved as the studio saves it; the others are copies of its stored form.
        const auto saved = VisualizationPersistence::saveNew(chart, project, context);
        for (int row = 1; row < kRows; ++row)
            context.insert(std::make_shared<VisualizationSpecEntity>(project, QStringLiteral("Chart %1").arg(row),
                                                                     saved->specificationData()));
        context.save();
        version = first;
    }

    testing::TemporaryAppStore store;
    QSettings defaults{QString::fromStdString((store.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    std::shared_ptr<ResearchProject> project;
    std::shared_ptr<DatasetVersionEntity> version;
};

TenThousandOfEach& stored()
{
    static TenThousandOfEach data;
    return data;
}

// Every list read: the versions, the charts, and the runs behind the profiles and the comparisons.
bool isFilled(const ResearchDataWorkbenchView& view)
{
    return !view.model().isLoading() && !view.savedModel().isLoading() && view.acceptedModel().rowCount() == kRows
        && view.savedModel().rowCount() == kRows;
}

std::unique_ptr<ResearchDataWorkbenchView> shownWorkbench()
{
    TenThousandOfEach& data = stored();
    auto view = std::make_unique<ResearchDataWorkbenchView>(data.project, data.settings, data.store.context(),
                                                            data.store.store().changeNotifier());
    view->resize(1200, 900);
    view->show();
    view->group().setExpanded(true);
    bench::runInEventLoop([] {}, [&] { return isFilled(*view); });
    return view;
}

// Whatever the last screen left behind is done before the next is measured: runInEventLoop counts
// its first turn from its start.
void letGo()
{
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void countRows(benchmark::State& state, const ResearchDataWorkbenchView& view)
{
    state.counters["versions"] = view.acceptedModel().rowCount();
    state.counters["charts"] = view.savedModel().rowCount();
    state.counters["comparisons"] = view.comparisonPanel().historyModel().rowCount();
    if (view.acceptedModel().rowCount() < kRows || view.savedModel().rowCount() < kRows
        || view.comparisonPanel().historyModel().rowCount() < kRows - 1)
        throw std::logic_error("the lists are not all there");
}

// Making the workbench and showing it with every list filled and laid out.
void BM_ShowTheWorkbench(benchmark::State& state)
{
    stored();
    std::unique_ptr<ResearchDataWorkbenchView> view;
    for (auto _ : state) {
        view = shownWorkbench();
        state.PauseTiming();
        countRows(state, *view);
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowTheWorkbench)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same as the user feels it: the longest time the main thread could not turn its event loop,
// from making the workbench until every list is filled. Reported as the benchmark's time; the goal
// is under 50 ms.
void BM_ShowTheWorkbenchLongestBlock(benchmark::State& state)
{
    stored();
    double longest = 0;
    for (auto _ : state) {
        std::unique_ptr<ResearchDataWorkbenchView> view;
        const auto run = bench::runInEventLoop(
            [&] {
                TenThousandOfEach& data = stored();
                view = std::make_unique<ResearchDataWorkbenchView>(data.project, data.settings, data.store.context(),
                                                                   data.store.store().changeNotifier());
                view->resize(1200, 900);
                view->show();
                view->group().setExpanded(true);
            },
            [&] { return isFilled(*view); });
        state.SetIterationTime(run.longestBlockMilliseconds / 1000);
        longest = std::max(longest, run.longestBlockMilliseconds);
        countRows(state, *view);
        state.counters["longest_block_ms"] = longest;
        state.counters["until_filled_ms"] = run.totalMilliseconds;
        view.reset();
        letGo();
    }
}
BENCHMARK(BM_ShowTheWorkbenchLongestBlock)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A profile's progress saved: the runs are read again and the lists and the profile show it.
void BM_AProfilesProgressReachesTheLists(benchmark::State& state)
{
    const auto view = shownWorkbench();
    countRows(state, *view);
    TenThousandOfEach& data = stored();
    auto run = std::make_shared<AnalysisRunEntity>(data.version, data.version->scopeHash());
    run->markRunning();
    data.store.context().insert(run);
    data.store.context().save();
    view->model().showProfile(data.version->id());
    double fraction = 0;
    for (auto _ : state) {
        fraction = fraction >= 0.99 ? 0.01 : fraction + 0.01;
        run->setProgress(fraction);
        data.store.context().save();
        // The lists are read again once the main thread is free, as after any save.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    data.store.context().remove(run);
    data.store.context().save();
}
BENCHMARK(BM_AProfilesProgressReachesTheLists)->Unit(benchmark::kMillisecond)->MinTime(2);

// A saved chart renamed elsewhere: the charts are read again and the saved visualizations list
// finds each one's version and whether it is still bound to that version's content.
void BM_AChartsRenameReachesTheLists(benchmark::State& state)
{
    const auto view = shownWorkbench();
    countRows(state, *view);
    const std::shared_ptr<VisualizationSpecEntity> chart = view->savedModel().visualization(0);
    const QString title = chart->title();
    int renames = 0;
    for (auto _ : state) {
        chart->setTitle(title + QString::number(++renames % 2));
        stored().store.context().save();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    chart->setTitle(title);
    stored().store.context().save();
}
BENCHMARK(BM_AChartsRenameReachesTheLists)->Unit(benchmark::kMillisecond)->MinTime(2);

// A project with ten thousand synthesis runs, in a store of its own, and its synthesis panel
// shown with the history open, as the workbench's evidence section shows it.
class TenThousandSyntheses {
public:
    TenThousandSyntheses()
    {
        StoreContext& context = store.context();
        project = std::make_shared<ResearchProject>("Review");
        context.insert(project);
        for (int row = 0; row < kRows; ++row)
            context.insert(std::make_shared<SynthesisRunEntity>(
                project, QStringLiteral("Question %1").arg(row), QStringLiteral("OpenAI"), QStringLiteral("gpt-4o"),
                QString::number(row), QByteArray("[]"), std::nullopt, QString::number(row), std::nullopt));
        context.save();
    }

    // Made and shown with its history open; the history may still be filling.
    std::unique_ptr<ModelSynthesisPanel> madePanel()
    {
        ModelSynthesisModel::Services services;
        services.hasStoredKey = [](const QString&) { return false; };
        services.readKey = [](const QString&) { return QString(); };
        services.sweep = [](StoreContext&) {};
        services.changes = &store.store().changeNotifier();
        auto panel = std::make_unique<ModelSynthesisPanel>(project, settings, workflow, store.context(), services);
        panel->resize(900, 900);
        panel->show();
        panel->findChild<QToolButton*>(QStringLiteral("history"))->setChecked(true);
        return panel;
    }

    // Made and shown with every run in its history.
    std::unique_ptr<ModelSynthesisPanel> shownPanel()
    {
        auto panel = madePanel();
        bench::runInEventLoop([] {}, [&] { return panel->historyModel().rowCount() == kRows; });
        return panel;
    }

    testing::TemporaryAppStore store;
    QSettings defaults{QString::fromStdString((store.folder() / "settings.ini").string()), QSettings::IniFormat};
    AppSettings settings{defaults};
    StudyWorkflowController workflow;
    std::shared_ptr<ResearchProject> project;
};

TenThousandSyntheses& syntheses()
{
    static TenThousandSyntheses data;
    return data;
}

// Making the synthesis panel and showing it with the history of every run.
void BM_ShowTheSynthesisHistory(benchmark::State& state)
{
    syntheses();
    std::unique_ptr<ModelSynthesisPanel> panel;
    for (auto _ : state) {
        panel = syntheses().shownPanel();
        state.PauseTiming();
        state.counters["runs"] = panel->historyModel().rowCount();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowTheSynthesisHistory)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same as the user feels it: the longest time the main thread could not turn its event loop,
// from making the panel and opening its history until every run is listed. Reported as the
// benchmark's time; the goal is under 50 ms.
void BM_ShowTheSynthesisHistoryLongestBlock(benchmark::State& state)
{
    syntheses();
    double longest = 0;
    for (auto _ : state) {
        std::unique_ptr<ModelSynthesisPanel> panel;
        const auto run = bench::runInEventLoop([&] { panel = syntheses().madePanel(); },
                                               [&] { return panel->historyModel().rowCount() == kRows; });
        state.SetIterationTime(run.longestBlockMilliseconds / 1000);
        longest = std::max(longest, run.longestBlockMilliseconds);
        state.counters["runs"] = panel->historyModel().rowCount();
        state.counters["longest_block_ms"] = longest;
        state.counters["until_filled_ms"] = run.totalMilliseconds;
        panel.reset();
        letGo();
    }
}
BENCHMARK(BM_ShowTheSynthesisHistoryLongestBlock)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke in the question, typed and then taken back: each row's reason to review a retry
// follows the question.
void BM_AQuestionKeystrokeReachesTheHistory(benchmark::State& state)
{
    const auto panel = syntheses().shownPanel();
    QPlainTextEdit& question = panel->questionField();
    question.setFocus();
    bool typed = false;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_S, Qt::NoModifier,
                        typed ? QString() : QStringLiteral("s"));
        QCoreApplication::sendEvent(&question, &press);
        typed = !typed;
        QApplication::processEvents();
    }
    state.counters["runs"] = panel->historyModel().rowCount();
}
BENCHMARK(BM_AQuestionKeystrokeReachesTheHistory)->Unit(benchmark::kMillisecond)->MinTime(2);

// What the lists wait for after each save of a run: the store's read of every run, as the
// workbench's live query makes it. The part of the benchmark above that is the store's.
void BM_TheStoreReadsEveryRun(benchmark::State& state)
{
    TenThousandOfEach& data = stored();
    const auto reader = data.store.freshContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader->fetchAll<AnalysisRunEntity>().size());
    state.counters["runs"] = double(reader->fetchAll<AnalysisRunEntity>().size());
}
BENCHMARK(BM_TheStoreReadsEveryRun)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // Widgets without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
