// The batch inventory screen over ten thousand documents: what one user action costs on the main
// thread, from the change of state through the new rows of the table to the bars that show the
// counts. Each should fit in one frame, 16 ms.

#include "Foundation/BatchEntity.h"
#include "Library/InventoryDocuments.h"
#include "Library/InventoryTableModel.h"
#include "Library/InventoryView.h"
#include "Library/InventoryViewModel.h"

#include "InventoryTestBatch.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace quillbrae;

constexpr int kDocumentCount = 10'000;

const QStringList kWords = {"learning", "graph",   "protein",  "folding", "quantum",  "climate", "ocean",
                            "survey",   "robust",  "bayesian", "causal",  "language", "vision",  "inference",
                            "network",  "measure", "theory",   "model",   "analysis", "sparse"};
const QStringList kAuthors = {"Lovelace, Ada", "Turing, Alan",  "Hopper, Grace",      "Noether, Emmy",
                              "Curie, Marie",  "Shannon, Ada",  "Franklin, Rosalind", "Gödel, Kurt",
                              "Ångström, Lin", "abel, niels h."};

// A batch as a large scan and some review leave it: most documents identified, some confirmed by a
// catalog, some accepted or dismissed, a few without metadata or still pending, and one document
// in fifty with a copy of another's content.
class ScannedBatch {
public:
    ScannedBatch()
    {
        QRandomGenerator random(20'240'314);
        for (int i = 0; i < kDocumentCount; ++i) {
            testing::InventoryFields fields;
            fields.path = QStringLiteral("papers/%1/%2 %3.pdf").arg(1990 + i % 35).arg(kWords[i % 20]).arg(i);
            const int kind = int(random.bounded(10));
            if (kind >= 2) {
                QStringList title;
                for (int w = 0, n = 3 + int(random.bounded(6)); w < n; ++w)
                    title << kWords[int(random.bounded(20))];
                title[0][0] = title[0][0].toUpper();
                fields.title = title.join(u' ');
                fields.author = kAuthors[int(random.bounded(10))];
                fields.year = QString::number(1990 + random.bounded(35));
                if (random.bounded(2) == 0)
                    fields.doi = QStringLiteral("10.%1/j.%2").arg(1000 + random.bounded(9000)).arg(i);
            }
            fields.needsReview = kind < 4;
            fields.reviewedByUser = kind >= 7;
            fields.excluded = kind == 9 && i % 3 == 0;
            if (kind == 5 || kind == 6)
                fields.source = "crossref";
            fields.extractionState = kind == 0 ? DocumentExtractionState::failed
                : kind == 1                    ? DocumentExtractionState::pending
                                               : DocumentExtractionState::extracted;
            if (kind == 8)
                fields.consolidationOutcome = "copied";
            // Content hashes as a scan records them; one document in fifty repeats the content of
            // the one before it.
            const int content = i % 50 == 49 ? i - 1 : i;
            fields.sha256 = QString::fromLatin1(
                QCryptographicHash::hash(QByteArray::number(content), QCryptographicHash::Sha256).toHex());
            batch.add(fields);
        }
        batch.context().save();
        view = std::make_unique<InventoryView>(
            batch.batch, [] {}, batch.environment());
        view->resize(1200, 800);
        view->show();
        settle();
    }

    InventoryViewModel& model() { return view->model(); }

    // Lets the likely-duplicate count of the last refresh finish, so that it does not run beside
    // the next measurement.
    void settle()
    {
        const QDeadlineTimer deadline(60'000);
        while (model().list().isCountingLikelyDuplicates()) {
            if (deadline.hasExpired())
                throw std::runtime_error("the likely-duplicate count did not finish");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        QCoreApplication::processEvents();
    }

    testing::InventoryBatch batch;
    std::unique_ptr<InventoryView> view;
};

// Made on first use; gone before the application object, whose widgets it holds.
std::unique_ptr<ScannedBatch>& scannedBatchHolder()
{
    static std::unique_ptr<ScannedBatch> batch;
    return batch;
}

ScannedBatch& scannedBatch()
{
    if (!scannedBatchHolder())
        scannedBatchHolder() = std::make_unique<ScannedBatch>();
    return *scannedBatchHolder();
}

void BM_ToggleNeedsAttentionFilter(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    for (auto _ : state)
        screen.model().list().toggleNeedsAttention();
    if (screen.model().list().showOnlyNeedsAttention())
        screen.model().list().toggleNeedsAttention();
}
BENCHMARK(BM_ToggleNeedsAttentionFilter)->Unit(benchmark::kMillisecond);

// Alternates between the two directions of one column, so each round is a new order of the rows.
void BM_SortByColumn(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    const auto column = InventoryColumn(state.range(0));
    state.SetLabel(InventoryTableModel::title(column).toStdString());
    bool ascending = true;
    for (auto _ : state) {
        screen.model().list().setSortOrder(InventorySortOrder{column, ascending});
        ascending = !ascending;
    }
    screen.model().list().setSortOrder(std::nullopt);
}
BENCHMARK(BM_SortByColumn)
    ->DenseRange(int(InventoryColumn::proposedName), int(InventoryColumn::status))
    ->Unit(benchmark::kMillisecond);

void BM_BackToPathOrder(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    for (auto _ : state) {
        state.PauseTiming();
        screen.model().list().setSortOrder(InventorySortOrder{InventoryColumn::author, false});
        state.ResumeTiming();
        screen.model().list().setSortOrder(std::nullopt);
    }
}
BENCHMARK(BM_BackToPathOrder)->Unit(benchmark::kMillisecond);

// A search typed into the field and cleared again, one step per round.
void BM_SearchAndClear(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    bool searching = false;
    for (auto _ : state) {
        searching = !searching;
        screen.model().list().setSearchText(searching ? QStringLiteral("causal") : QString());
    }
    screen.model().list().setSearchText({});
}
BENCHMARK(BM_SearchAndClear)->Unit(benchmark::kMillisecond);

// The first sort by a column after the documents were read again, which folds that column's texts.
void BM_FirstSortAfterReading(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    for (auto _ : state) {
        state.PauseTiming();
        screen.model().list().setSortOrder(std::nullopt);
        screen.model().refresh();
        screen.settle();
        state.ResumeTiming();
        screen.model().list().setSortOrder(InventorySortOrder{InventoryColumn::proposedName, true});
    }
    screen.model().list().setSortOrder(std::nullopt);
}
BENCHMARK(BM_FirstSortAfterReading)->Unit(benchmark::kMillisecond);

// The derived counts over the batch's documents: the counts of the bars, the accepted documents,
// the copies of equal content and whether a confirmed document waits, with the order of the paths.
void BM_DerivedCounts(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    const InventoryDocuments::Documents documents = screen.batch.batch->documents();
    for (auto _ : state) {
        const InventoryDocuments derived(documents, screen.batch.batch->skippedFileCount());
        benchmark::DoNotOptimize(derived.counts());
        benchmark::DoNotOptimize(derived.acceptedCount());
        benchmark::DoNotOptimize(derived.exactDuplicateCount());
        benchmark::DoNotOptimize(derived.hasVerifiedWaiting());
    }
}
BENCHMARK(BM_DerivedCounts)->Unit(benchmark::kMillisecond);

// All that follows a save: the batch's documents read again from the store, the derived counts,
// the rows and the bars. The likely-duplicate grouping then runs on a pool thread and is not timed.
void BM_RefreshAfterASave(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    for (auto _ : state) {
        screen.model().refresh();
        state.PauseTiming();
        screen.settle();
        state.ResumeTiming();
    }
    state.counters["needsReview"] = screen.model().list().needsReviewCount();
    state.counters["exactDuplicates"] = screen.model().list().exactDuplicateCount();
}
BENCHMARK(BM_RefreshAfterASave)->Unit(benchmark::kMillisecond);

// Reading the batch's documents from the store, the part of a refresh the screen does not own.
void BM_ReadTheBatchsDocuments(benchmark::State& state)
{
    ScannedBatch& screen = scannedBatch();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.batch.batch->documents());
}
BENCHMARK(BM_ReadTheBatchsDocuments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scannedBatchHolder().reset();
    return 0;
}
