/*
 * Runs a batch's inventory as one coroutine on the main thread: for each chosen root, in turn, it
 * scans the folder and extracts every file's fields on pool threads, while it creates the document
 * entities and applies their fields back on the main thread. Each root holds the access
 * BookmarkRecord grants for as long as its scan and extraction last. The batch is saved once,
 * after every root, so a stop or a failed scan leaves the store untouched. The optional title pass
 * follows the save, and its failure is swallowed.
 */
#include "Foundation/BatchInventoryPipeline.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Store/StoreContext.h"

#include "Citation/ExtractionError.h"
#include "Citation/ExtractorRegistry.h"
#include "Citation/FoundationModelGate.h"
#include "Inventory/FolderInventory.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"

#include <QCoreApplication>
#include <QFile>

#include <numeric>

namespace quillbrae {
namespace {

// Goes through QFile::encodeName so the path's bytes are in the local file-name encoding.
std::filesystem::path localPath(const QUrl& url)
{
    return std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString());
}

QString categoryName(DocumentCategory category)
{
    // The raw value is a string_view with no promise of a terminating NUL, hence the explicit
    // length.
    const std::string_view name = rawValue(category);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

// The default readiness check is a lambda, so the gate's status is read when inventory asks, not
// when the pipeline is built.
BatchInventoryPipeline::BatchInventoryPipeline(StoreContext& context)
    : isOnDeviceModelReady([] { return FoundationModelGate::status() == FoundationModelGate::Status::ready; }),
      context_(context)
{
}

QString BatchInventoryPipeline::readingCountText(std::size_t documentCount)
{
    // The singular is its own sentence so English reads right with no translator installed.
    if (documentCount == 1)
        return QCoreApplication::translate("BatchInventoryPipeline", "Reading 1 file…");
    // With no translator installed, Qt puts the count in place of %n: 3 gives "Reading 3 files…"
    // and 0 gives "Reading 0 files…".
    return QCoreApplication::translate("BatchInventoryPipeline", "Reading %n files…", nullptr, int(documentCount));
}

// The parameters are held by value because the coroutine suspends at each root, and the caller's
// objects could end before it resumes.
QCoro::Task<> BatchInventoryPipeline::inventory(std::shared_ptr<BatchEntity> batch, QList<QUrl> roots,
                                                Progress progress, std::stop_token stopToken)
{
    batch->setState(BatchState::inventorying);
    // A fresh batch has no documents; any left from an earlier run go, rather than linger unowned.
    for (const auto& document : batch->documents())
        context_.remove(document);
    batch->setSkippedFileCount(0);

    for (qsizetype index = 0; index < roots.size(); ++index) {
        throwIfCancelled(stopToken);
        auto root = inventoryRoot(batch, roots[index], index, progress, stopToken);
        co_await root;
    }

    // This check comes before the state change and the save, so a stop during the last root's
    // extraction never reaches the store.
    throwIfCancelled(stopToken);
    batch->setState(BatchState::inventoried);
    context_.save();

    if (isOnDeviceModelReady() && titlePass) {
        if (progress)
            progress(QCoreApplication::translate("BatchInventoryPipeline", "Reading titles on this computer…"));
        co_await runPassIgnoringFailure(titlePass, batch);
    }
}

QCoro::Task<> BatchInventoryPipeline::inventoryRoot(std::shared_ptr<BatchEntity> batch, const QUrl& rootURL,
                                                    std::int64_t rootIndex, const Progress& progress,
                                                    std::stop_token stopToken)
{
    const QString rootPath = rootURL.toLocalFile();
    const bool accessing = BookmarkRecord::startAccessing(rootPath);
    const std::filesystem::path chosen = localPath(rootURL);
    // extractFields joins each descriptor's relative path onto this base, so it must be the folder
    // the scan's paths are relative to.
    const std::filesystem::path base = FolderInventory::scanRoot(chosen);

    FolderScanResult result;
    // The lambda copies the path and the token because it runs on a pool thread while this frame
    // is suspended.
    auto scan = [chosen, stopToken] { return FolderInventory().scanIncludingSkipped(chosen, stopToken); };
    try {
        auto scanning = offMainThread(std::move(scan));
        result = co_await scanning;
        throwIfCancelled(stopToken);
    } catch (...) {
        // Access is given back before the failure ends the run.
        if (accessing)
            BookmarkRecord::stopAccessing(rootPath);
        throw;
    }
    // Adds to the count rather than setting it, so after several roots it holds the sum of their
    // skips; inventory resets it to zero first.
    batch->setSkippedFileCount(batch->skippedFileCount() + std::int64_t(result.skippedPaths.size()));
    if (progress)
        progress(readingCountText(result.documents.size()));

    std::vector<std::shared_ptr<DocumentEntity>> documents;
    documents.reserve(result.documents.size());
    // Documents are created and inserted here on the main thread, in descriptor order and before
    // extraction, so documents[i] is the entity for descriptor i.
    for (const DocumentDescriptor& descriptor : result.documents) {
        auto document = std::make_shared<DocumentEntity>(QString::fromStdString(descriptor.relativePath),
                                                         QString::fromStdString(descriptor.contentType),
                                                         categoryName(descriptor.category), descriptor.byteCount,
                                                         QString::fromStdString(descriptor.sha256), rootIndex);
        document->setBatch(batch);
        context_.insert(document);
        documents.push_back(std::move(document));
    }

    if (progress)
        progress(QCoreApplication::translate("BatchInventoryPipeline", "Reading scanned pages…"));
    const std::int64_t maximumBytes = maximumExtractionBytes;
    // The descriptors are moved into the worker, which leaves result.documents empty. The apply
    // loop at the end pairs extracted[i] with documents[i], so the map's results must come back in
    // the order of positions.
    auto extract = [descriptors = std::move(result.documents), base, maximumBytes, stopToken] {
        std::vector<std::size_t> positions(descriptors.size());
        std::iota(positions.begin(), positions.end(), std::size_t{0});
        return concurrentMap(positions, ConcurrencyLimit::forHeavyWork(), [&](std::size_t index) {
            // Files not begun when the scan is stopped are not read; the run ends after the map.
            if (stopToken.stop_requested())
                return ExtractedFields::failed();
            return extractFields(index, descriptors, base, maximumBytes);
        });
    };
    auto extracting = offMainThread(std::move(extract));
    const std::vector<ExtractedFields> extracted = co_await extracting;
    // Access is given back before the stop is checked, so a cancelled root also releases it.
    if (accessing)
        BookmarkRecord::stopAccessing(rootPath);
    // On a stop, the inserted documents stay unsaved in the context with no fields applied, and
    // the run ends before the save.
    throwIfCancelled(stopToken);
    for (std::size_t index = 0; index < documents.size(); ++index)
        extracted[index].apply(*documents[index]);
}

ExtractedFields BatchInventoryPipeline::extractFields(std::size_t index,
                                                      const std::vector<DocumentDescriptor>& descriptors,
                                                      const std::filesystem::path& root, std::int64_t maximumBytes)
{
    const DocumentDescriptor& descriptor = descriptors[index];
    // The comparison is inclusive: with a limit of 5000, a 5000-byte file comes back failed
    // without being opened, while a 4999-byte file is read.
    if (descriptor.byteCount >= maximumBytes)
        return ExtractedFields::failed();
    try {
        return ExtractedFields(
            ExtractorRegistry::standard().extract(root / descriptor.relativePath, descriptor.category, {}));
    } catch (const ExtractionError&) {
        return ExtractedFields::failed();
    }
}

QCoro::Task<> BatchInventoryPipeline::runPassIgnoringFailure(const Pass& pass,
                                                             const std::shared_ptr<BatchEntity>& batch)
{
    // Only exceptions derived from std::exception are swallowed, and the pass's returned count is
    // discarded.
    try {
        auto run = pass(batch);
        co_await run;
    } catch (const std::exception&) {
        // The batch is saved already; a pass that could not refine it leaves it as scanned.
    }
}

} // namespace quillbrae
