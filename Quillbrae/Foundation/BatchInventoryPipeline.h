#pragma once

#include "Foundation/ExtractedFields.h"

#include "Citation/DocumentDescriptor.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace quillbrae {

class BatchEntity;
class StoreContext;

// Turns a freshly created batch and the folders the user chose into stored documents whose
// citation fields were read from the files on this computer. Runs on the main thread from start
// to end; inventories and text extraction run on pool threads, and their results are written into
// the documents back on the main thread. Built for one run. The catalog lookups that follow a
// scan are the batch screen's: they run there, where their progress, their stop and their outcome
// show.
class BatchInventoryPipeline {
public:
    // A later pass over the saved batch; its count of resolved documents is not used here.
    using Pass = std::function<QCoro::Task<int>(std::shared_ptr<BatchEntity>)>;
    using Progress = std::function<void(const QString&)>;

    // Files of this many bytes or more are never opened.
    static constexpr std::int64_t defaultMaximumExtractionBytes = 209'715'200;

    // The context must outlive the run.
    explicit BatchInventoryPipeline(StoreContext& context);

    std::int64_t maximumExtractionBytes = defaultMaximumExtractionBytes;
    // Decides whether the title pass runs; by default whether the on-device model is ready.
    std::function<bool()> isOnDeviceModelReady;
    // Replaces the on-device title pass.
    Pass titlePass;

    // Sets the batch to "inventorying", inventories the roots one after another (a document's
    // sourceRootIndex is its root's position), extracts every file's fields, marks the batch
    // "inventoried" and saves; then runs the title pass, whose failure is dropped. Progress texts
    // are reported on the main thread. A stop ends the run with CancellationError before the next
    // root and before the save; nothing is saved then. Throws FolderScanError when an inventory
    // fails (nothing is saved then) and ObjectStoreError when the save fails.
    QCoro::Task<> inventory(std::shared_ptr<BatchEntity> batch, QList<QUrl> roots, Progress progress,
                            std::stop_token stopToken = {});

    // One file's fields; a file at or above the byte limit is not touched and comes back failed.
    // Runs on any thread.
    static ExtractedFields extractFields(std::size_t index, const std::vector<DocumentDescriptor>& descriptors,
                                         const std::filesystem::path& root, std::int64_t maximumBytes);

    // "Reading N files…", "Reading 1 file…".
    static QString readingCountText(std::size_t documentCount);

private:
    QCoro::Task<> inventoryRoot(std::shared_ptr<BatchEntity> batch, const QUrl& rootURL, std::int64_t rootIndex,
                                const Progress& progress, std::stop_token stopToken);
    QCoro::Task<> runPassIgnoringFailure(const Pass& pass, const std::shared_ptr<BatchEntity>& batch);

    StoreContext& context_;
};

} // namespace quillbrae
