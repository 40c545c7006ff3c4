#pragma once

// One scanned batch of 10,000 documents as the scan leaves it, for the benchmarks that read a store
// of that size: every document extracted, one in four without a title and so with its sample text
// kept.
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Store/StoreContext.h"

#include <memory>

namespace quillbrae::bench {

constexpr int kScannedBatchDocumentCount = 10'000;

inline void insertScannedBatch(StoreContext& context)
{
    auto batch = std::make_shared<BatchEntity>("Benchmark", QByteArray(600, 'b'), QByteArray(300, 'd'));
    context.insert(batch);
    const QString sample(4000, 's');
    for (int i = 0; i < kScannedBatchDocumentCount; ++i) {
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

} // namespace quillbrae::bench
