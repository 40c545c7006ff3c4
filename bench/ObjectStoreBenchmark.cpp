#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quillbrae;

constexpr int kDocumentCount = 10'000;

StoreSchema batchSchema()
{
    return {"1.0.0", {&BatchEntity::mapping(), &DocumentEntity::mapping()}};
}

// One scanned batch as the scan leaves it: every document extracted, one in four without a title
// and so with its sample text kept.
void insertScannedBatch(StoreContext& context)
{
    auto batch = std::make_shared<BatchEntity>("Benchmark", QByteArray(600, 'b'), QByteArray(300, 'd'));
    context.insert(batch);
    const QString sample(4000, 's');
    for (int i = 0; i < kDocumentCount; ++i) {
        const QString number = QString::number(i);
        auto document =
            std::make_shared<DocumentEntity>("folder " + QString::number(i % 40) + "/paper " + number + ".pdf",
                                             "com.adobe.pdf", "pdf", 250'000 + i, QString(64, 'a'), i % 3);
        document->setBatch(batch);
        document->setExtractionState(DocumentExtractionState::extracted);
        if (i % 4 == 0) {
            document->setSampleText(sample);
        } else {
            document->setExtractedTitle("A study of benchmark number " + number);
            document->setExtractedAuthor("Doe, Jane; Roe, Richard");
            document->setExtractedYear("2021");
            document->setExtractedDOI("10.1000/bench." + number);
        }
        context.insert(document);
    }
}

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
        store = std::make_unique<ObjectStore>(folder->filePath("Quillbrae.sqlite"), batchSchema());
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
    ObjectStore store(folder.filePath("Quillbrae.sqlite"), batchSchema());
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

} // namespace
