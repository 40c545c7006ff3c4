// Saving and listing the documents of one scanned batch of 10,000, in a store of the app's own
// schema, and keeping a live list of them up to date after a save. The list a user meets first is the one right after
// the app started: the store reopened and every document fetched in a fresh process (target: under 100 ms), in
// alternation with the sqlite3 shell selecting the same columns from the same file; once as the first call in that
// process, once as the whole process, its start and the loading of its libraries included.
#include "App/SharedSchema.h"
#include "CommandTiming.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/LiveStoreQuery.h"
#include "ScannedBatch.h"
#include "Store/EntityTable.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace {

using namespace quillbrae;
namespace bench = quillbrae::bench;

constexpr char kReopenTask[] = "reopen-and-list";
constexpr int kPairs = 9;

constexpr int kDocumentCount = bench::kScannedBatchDocumentCount;
using bench::insertScannedBatch;

void BM_SaveTenThousandDocumentsInOneSave(benchmark::State& state)
{
    // Each round saves into a new store; setting it up and tearing the last one down is not timed.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<StoreContext> context;
    for (auto _ : state) {
        state.PauseTiming();
        context.reset();
        store.reset();
        folder = std::make_unique<QTemporaryDir>();
        store = std::make_unique<ObjectStore>(folder->filePath("Quillbrae.sqlite"), sharedSchema());
        context = std::make_unique<StoreContext>(*store);
        insertScannedBatch(*context);
        state.ResumeTiming();

        context->save();
    }
}
BENCHMARK(BM_SaveTenThousandDocumentsInOneSave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListTenThousandDocumentsWithoutPayloads(benchmark::State& state)
{
    QTemporaryDir folder;
    ObjectStore store(folder.filePath("Quillbrae.sqlite"), sharedSchema());
    {
        StoreContext context(store);
        insertScannedBatch(context);
        context.save();
    }
    for (auto _ : state) {
        StoreContext context(store);
        const auto documents = context.fetchAll<DocumentEntity>();
        benchmark::DoNotOptimize(documents.data());
    }
}
BENCHMARK(BM_ListTenThousandDocumentsWithoutPayloads)->Unit(benchmark::kMillisecond);

// A batch renamed in place: 5,000 of its 10,000 documents get a new path, saved at once.
void BM_SaveFiveThousandRenamedDocuments(benchmark::State& state)
{
    QTemporaryDir folder;
    ObjectStore store(folder.filePath("Quillbrae.sqlite"), sharedSchema());
    StoreContext context(store);
    insertScannedBatch(context);
    context.save();
    const auto documents = context.fetchAll<DocumentEntity>();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (std::size_t i = 0; i < documents.size(); i += 2)
            documents[i]->setRelativePath("renamed " + QString::number(round) + '/' + QString::number(i) + ".pdf");
        state.ResumeTiming();
        context.save();
    }
    state.counters["documents_saved"] = double(documents.size() / 2);
}
BENCHMARK(BM_SaveFiveThousandRenamedDocuments)->Unit(benchmark::kMillisecond)->Iterations(10);

// A live list of the batch's 10,000 documents in path order, as the library keeps it, brought up
// to date after a save of one document and of 5,000: the time from the save's return until the
// list says it changed. Beside it, what fetching every row again and sorting them costs.
class LiveDocumentList {
public:
    LiveDocumentList()
    {
        insertScannedBatch(context_);
        context_.save();
        documents_ = context_.fetchAll<DocumentEntity>();
        query_.start();
    }

    static bool byPath(const DocumentEntity& left, const DocumentEntity& right)
    {
        return left.relativePath().localeAwareCompare(right.relativePath()) < 0;
    }

    // Renames `count` documents, saves, and waits until the list has caught up; returns the
    // seconds of the wait.
    double renameAndWait(std::size_t count, int round)
    {
        for (std::size_t i = 0; i < count; ++i)
            documents_[i * (documents_.size() / count)]->setRelativePath("renamed " + QString::number(round) + '/'
                                                                         + QString::number(i) + ".pdf");
        context_.save();
        bool changed = false;
        const auto connection = QObject::connect(&query_, &LiveStoreQueryBase::changed, [&] { changed = true; });
        const auto start = std::chrono::steady_clock::now();
        while (!changed)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        QObject::disconnect(connection);
        if (query_.objects().size() != documents_.size())
            throw std::runtime_error("the live list lost documents");
        return waited.count();
    }

    StoreContext& context() { return context_; }

private:
    QTemporaryDir folder_;
    ObjectStore store_{folder_.filePath("Quillbrae.sqlite"), sharedSchema()};
    StoreContext context_{store_};
    std::vector<std::shared_ptr<DocumentEntity>> documents_;
    LiveStoreQuery<DocumentEntity> query_{context_, store_.changeNotifier(), byPath};
};

QCoreApplication& eventLoop()
{
    static int argc = 1;
    static char name[] = "ObjectStoreBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

void BM_LiveListAfterASave(benchmark::State& state)
{
    eventLoop();
    LiveDocumentList list;
    const auto count = std::size_t(state.range(0));
    int round = 0;
    for (auto _ : state)
        state.SetIterationTime(list.renameAndWait(count, ++round));
    state.counters["documents_changed"] = double(count);
}
BENCHMARK(BM_LiveListAfterASave)->Arg(1)->Arg(5'000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WholeFetchAndSortOfTheLiveList(benchmark::State& state)
{
    eventLoop();
    LiveDocumentList list;
    for (auto _ : state) {
        auto fetched = list.context().fetchAll<DocumentEntity>();
        std::ranges::stable_sort(
            fetched, [](const auto& left, const auto& right) { return LiveDocumentList::byPath(*left, *right); });
        benchmark::DoNotOptimize(fetched.data());
    }
}
BENCHMARK(BM_WholeFetchAndSortOfTheLiveList)->Iterations(10)->Unit(benchmark::kMillisecond);

// A store of one scanned batch, saved once for the whole run.
class SavedStore {
public:
    SavedStore()
    {
        ObjectStore store(path(), sharedSchema());
        StoreContext context(store);
        insertScannedBatch(context);
        context.save();
        listing_ = store.table(DocumentEntity::mapping()).selectAllRows();
    }

    QString path() const { return folder_.filePath("Quillbrae.sqlite"); }
    // The query the store lists documents with.
    const std::string& listing() const { return listing_; }

private:
    QTemporaryDir folder_;
    std::string listing_;
};

const SavedStore& savedStore()
{
    static const SavedStore instance;
    return instance;
}

void reopenAndList(const std::vector<std::string>& arguments)
{
    ObjectStore store(QString::fromStdString(arguments.at(0)), sharedSchema());
    StoreContext context(store);
    const auto documents = context.fetchAll<DocumentEntity>();
    if (documents.size() != kDocumentCount)
        throw std::runtime_error("listed " + std::to_string(documents.size()) + " documents");
}

void BM_ReopenAndFirstListVersusSqlite3(benchmark::State& state)
{
    const SavedStore& saved = savedStore();
    const std::string path = saved.path().toStdString();
    bench::compareInAlternation(
        state, [&] { return bench::timeFirstCallInFreshProcess(kReopenTask, {path}); }, "sqlite3 selecting the same",
        [&] {
            return bench::timeProgram({"sqlite3", "-readonly", path, saved.listing()});
        });
}
BENCHMARK(BM_ReopenAndFirstListVersusSqlite3)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReopenAndFirstListWholeProcessVersusSqlite3(benchmark::State& state)
{
    const SavedStore& saved = savedStore();
    const std::string path = saved.path().toStdString();
    bench::compareInAlternation(
        state, [&] { return bench::timeTaskAsWholeProcess(kReopenTask, {path}); }, "sqlite3 selecting the same",
        [&] {
            return bench::timeProgram({"sqlite3", "-readonly", path, saved.listing()});
        });
}
BENCHMARK(BM_ReopenAndFirstListWholeProcessVersusSqlite3)
    ->Iterations(kPairs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::benchmarkMain(argc, argv, {{kReopenTask, reopenAndList}});
}
