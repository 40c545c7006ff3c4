#include "Resolution/OnDeviceResolver.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/BatchSourceRoots.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Resolution/CurrentBatch.h"
#include "Store/StoreContext.h"

#include "Citation/FoundationModelGate.h"
#include "Citation/FoundationModelsProvider.h"
#include "Platform/Cancellation.h"
#include "Platform/RegularFile.h"
#include "Platform/SHA256Hasher.h"
#include "Providers/PageLayoutCitationProvider.h"

#include <QFile>
#include <QUuid>

#include <vector>

namespace quillbrae {
namespace {

QCoro::Task<std::optional<Citation>> askModel(std::shared_ptr<const OnDeviceLanguageModel> model, QString text,
                                              std::stop_token stopToken)
{
    if (!model)
        co_return std::nullopt;
    auto reading = [model, text = text.toStdString(), stopToken] {
        return FoundationModelsProvider(*model).extract(text, stopToken);
    };
    auto asking = offMainThread(std::move(reading));
    co_return co_await asking;
}

QCoro::Task<std::optional<Citation>> readFirstPage(OnDeviceDocument document, std::stop_token stopToken)
{
    if (document.category != QStringLiteral("pdf") || !document.file)
        co_return std::nullopt;
    auto reading = [file = *document.file, scanned = document.sha256.toStdString(),
                    stopToken]() -> std::optional<Citation> {
        const RegularFile opened = RegularFile::open(file);
        // The hash and the page are read from the one open file, so what is read is what was checked.
        if (!scanned.empty() && SHA256Hasher::hashFile(opened.descriptor(), stopToken) != scanned)
            return std::nullopt;
        return PageLayoutCitationProvider().extract(opened, stopToken);
    };
    auto asking = offMainThread(std::move(reading));
    co_return co_await asking;
}

// The folders the batch's documents came from; none when its bookmarks cannot be read.
std::vector<BatchSourceRoots::Root> documentRoots(const BatchEntity& batch)
{
    try {
        return BatchSourceRoots::scanRoots(BatchSourceRoots::resolveSourceRoots(batch));
    } catch (const SourceBookmarkArchiveError&) {
        return {};
    }
}

} // namespace

OnDeviceResolver::OnDeviceResolver(StoreContext& context, std::function<bool()> isAvailable, Extractor extractor)
    : context_(context), isAvailable_(std::move(isAvailable)), extractor_(std::move(extractor))
{
}

bool OnDeviceResolver::modelIsReady()
{
    return FoundationModelGate::status() == FoundationModelGate::Status::ready;
}

OnDeviceResolver::Extractor OnDeviceResolver::extractor(std::shared_ptr<const OnDeviceLanguageModel> model)
{
    return [model](OnDeviceDocument document, std::stop_token stopToken) {
        return askModel(model, std::move(document.sampleText), std::move(stopToken));
    };
}

OnDeviceResolver::Extractor OnDeviceResolver::pageLayoutExtractor()
{
    return readFirstPage;
}

QCoro::Task<int> OnDeviceResolver::resolve(std::shared_ptr<BatchEntity> batch, std::stop_token stopToken)
{
    if (!isAvailable_())
        co_return 0;
    const QUuid batchID = batch->id();
    std::vector<QUuid> order;
    for (const auto& document : batch->documents())
        order.push_back(document->id());
    const std::vector<BatchSourceRoots::Root> roots = documentRoots(*batch);
    const BatchSourceRoots::FolderAccess access(roots);
    // Each document is found again after every wait: the batch or the document may be gone.
    batch.reset();

    int resolved = 0;
    for (const QUuid& documentID : order) {
        auto current = currentBatch(context_, batchID);
        if (!current)
            co_return 0;
        auto document = currentDocument(*current, documentID);
        // A title of its own, from a catalog or from an earlier pass, even an empty one, keeps the
        // document away from the model.
        if (!document || document->extractedTitle())
            continue;
        const std::optional<QString> text = document->sampleText();
        if (!text || text->isEmpty())
            continue;
        OnDeviceDocument reading{
            .sampleText = *text, .category = document->category(), .file = std::nullopt, .sha256 = document->sha256()};
        if (const BatchSourceRoots::Root root = BatchSourceRoots::rootAt(roots, document->sourceRootIndex()))
            reading.file = *root / QFile::encodeName(document->relativePath()).toStdString();
        document.reset();
        current.reset();

        std::optional<Citation> citation;
        try {
            auto extracting = extractor_(std::move(reading), stopToken);
            citation = co_await extracting;
        } catch (const CancellationError&) {
            // Handled with any other stop, below.
        } catch (const std::exception&) {
            // The model could not read this text; the document stays for the other resolvers.
            continue;
        }
        if (stopToken.stop_requested()) {
            context_.save();
            throw CancellationError();
        }
        current = currentBatch(context_, batchID);
        if (!current)
            co_return 0;
        document = currentDocument(*current, documentID);
        if (!document || !citation || !citation->title)
            continue;
        document->apply(*citation, source);
        document->setExtractionState(DocumentExtractionState::extracted);
        document->setNeedsReview(true);
        ++resolved;
    }
    context_.save();
    co_return resolved;
}

} // namespace quillbrae
