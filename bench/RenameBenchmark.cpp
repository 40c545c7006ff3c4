// Renaming a batch's accepted files in place, and undoing it, with every file in one folder, as
// researchers keep them: 1,000, 2,000 and 5,000 files. Each run is timed whole (from the plan to
// the saved store) and, beside it, the longest time the GUI thread was blocked meanwhile. Both
// should grow in proportion to the files, and the block stay under 50 ms whatever their number.

#include "EventLoopBlocks.h"
#include "LibraryFiles/RenameCoordinator.h"
#include "RenameTesting.h"

#include <QApplication>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quillbrae;

// Waits for the task and notes how many results it gave.
QCoro::Task<> awaitResults(QCoro::Task<std::vector<RenameResult>> task, std::size_t& results, bool& finished)
{
    results = (co_await task).size();
    finished = true;
}

// A batch of `count` accepted papers lying side by side in one folder.
class OneFolderBatch {
public:
    explicit OneFolderBatch(int count)
    {
        fixture.addRoot("papers");
        const std::vector<std::string> authors = {"Lovelace", "Turing", "Hopper", "Noether", "Curie"};
        for (int i = 0; i < count; ++i) {
            const QString number = QString::number(i);
            fixture.addFile(0, "scan " + std::to_string(i) + ".pdf",
                            {"Study number " + number, QString::fromStdString(authors[std::size_t(i) % authors.size()]),
                             QString::number(1990 + i % 35)});
        }
        fixture.context().save();
    }

    // Runs the coordinator's task in the event loop; gives the longest block and the whole time.
    template <typename StartTask>
    bench::EventLoopRun run(StartTask start)
    {
        bool finished = false;
        std::size_t results = 0;
        const bench::EventLoopRun timing =
            bench::runInEventLoop([&] { awaitResults(start(), results, finished); }, [&] { return finished; });
        if (results == 0)
            throw std::runtime_error("nothing was renamed");
        return timing;
    }

    bench::EventLoopRun rename()
    {
        return run([this] {
            return coordinator.renameInPlace(fixture.batchPointer(), NamingTemplate::authorTitleYear,
                                             fixture.context());
        });
    }

    bench::EventLoopRun undo()
    {
        return run([this] { return coordinator.undoLastRename(fixture.batchPointer(), fixture.context()); });
    }

    testing::RenameBatch fixture;
    SystemFileOperations operations;
    RenameCoordinator coordinator{operations, fixture.pendingFolder()};
};

void report(benchmark::State& state, const std::vector<bench::EventLoopRun>& runs)
{
    double longestBlock = 0;
    double total = 0;
    for (const bench::EventLoopRun& run : runs) {
        longestBlock = std::max(longestBlock, run.longestBlockMilliseconds);
        total += run.totalMilliseconds;
    }
    const double files = double(state.range(0));
    state.counters["files"] = files;
    state.counters["longest_block_ms"] = longestBlock;
    state.counters["us_per_file"] = runs.empty() ? 0 : total / double(runs.size()) * 1000 / files;
}

void BM_RenameInPlaceInOneFolder(benchmark::State& state)
{
    OneFolderBatch batch(int(state.range(0)));
    std::vector<bench::EventLoopRun> runs;
    for (auto _ : state) {
        const bench::EventLoopRun run = batch.rename();
        state.SetIterationTime(run.totalMilliseconds / 1000);
        runs.push_back(run);
        state.PauseTiming();
        batch.undo();
        state.ResumeTiming();
    }
    report(state, runs);
}
BENCHMARK(BM_RenameInPlaceInOneFolder)
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(5'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_UndoLastRenameInOneFolder(benchmark::State& state)
{
    OneFolderBatch batch(int(state.range(0)));
    std::vector<bench::EventLoopRun> runs;
    for (auto _ : state) {
        state.PauseTiming();
        batch.rename();
        state.ResumeTiming();
        const bench::EventLoopRun run = batch.undo();
        state.SetIterationTime(run.totalMilliseconds / 1000);
        runs.push_back(run);
    }
    report(state, runs);
}
BENCHMARK(BM_UndoLastRenameInOneFolder)
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(5'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
