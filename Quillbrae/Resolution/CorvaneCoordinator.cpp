#include "Resolution/CorvaneCoordinator.h"

#include "Foundation/APIKeyStore.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Resolution/CurrentBatch.h"
#include "Resolution/DirectLLMCoordinator.h"
#include "Resolution/IncompleteResolutionError.h"
#include "Store/StoreContext.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/UUID.h"
#include "Providers/CorvaneCitationMapper.h"

#include <QHash>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace quillbrae {
namespace {

bool isCandidate(const DocumentEntity& document)
{
    if (!document.needsReview())
        return false;
    const std::optional<QString>& tried = document.enrichmentSource();
    return !tried || (*tried != CorvaneCoordinator::source && *tried != CorvaneCoordinator::attemptedSource);
}

// The same description a direct provider is given, with the title and author as the document's
// embedded metadata.
CorvaneRequestDocument requestDocument(const DocumentEntity& document)
{
    LLMExtractionInput input = DirectLLMCoordinator::extractionInput(document);
    return {.documentId = std::move(input.documentId),
            .filename = std::move(input.filename),
            .contentType = std::move(input.contentType),
            .embeddedMetadata = {.title = std::move(input.embeddedTitle), .author = std::move(input.embeddedAuthor)},
            .identifiers = std::move(input.identifiers),
            .candidateRecords = {},
            .excerpts = std::move(input.excerpts)};
}

// Ends a run that failed after `accepted` documents were saved, so that the caller still learns
// how many were.
[[noreturn]] void failAfter(int accepted, std::exception_ptr failure)
{
    if (accepted == 0)
        std::rethrow_exception(std::move(failure));
    throw IncompleteResolutionError(accepted, std::move(failure));
}

} // namespace

CorvaneCoordinator::CorvaneCoordinator(StoreContext& context, CorvaneClient client, QString model,
                                       KeyProvider keyProvider, CorvaneFreeTier freeTier)
    : context_(context), client_(std::move(client)), model_(std::move(model)), keyProvider_(std::move(keyProvider)),
      freeTier_(std::move(freeTier))
{
}

const APIKeyStore& CorvaneCoordinator::keyStore()
{
    static const APIKeyStore store = APIKeyStore::corvane();
    return store;
}

std::optional<QString> CorvaneCoordinator::storedKey()
{
    return keyStore().read();
}

bool CorvaneCoordinator::hasStoredKey()
{
    return keyStore().hasStoredKey();
}

QCoro::Task<int> CorvaneCoordinator::resolve(std::shared_ptr<BatchEntity> batch, bool onlineLookupsAllowed,
                                             bool grounded, std::stop_token stopToken)
{
    if (!onlineLookupsAllowed)
        co_return 0;
    const QUuid batchID = batch->id();
    // From here on the batch is found again by id after each wait: it may be gone.
    batch.reset();

    auto reading = offMainThread(keyProvider_);
    const std::optional<QString> storedKey = co_await reading;
    // Keys are stored trimmed; the key goes out as it was stored.
    const std::optional<std::string> key =
        storedKey && !storedKey->isEmpty() ? std::optional(storedKey->toStdString()) : std::nullopt;

    batch = currentBatch(context_, batchID);
    if (!batch)
        co_return 0;
    std::vector<QUuid> candidates;
    for (const auto& document : batch->documents()) {
        if (isCandidate(*document))
            candidates.push_back(document->id());
    }
    batch.reset();
    if (candidates.empty())
        co_return 0;

    std::optional<std::string> deviceID;
    if (!key) {
        const std::int64_t remaining = freeTier_.limit() - freeTier_.usedToday();
        if (remaining <= 0)
            co_return 0;
        if (std::int64_t(candidates.size()) > remaining)
            candidates.resize(std::size_t(remaining));
        deviceID = this->deviceID().toStdString();
    }

    int accepted = 0;
    for (std::size_t start = 0; start < candidates.size(); start += CorvaneClient::maxDocumentsPerRequest) {
        throwIfCancelled(stopToken);
        const std::vector<QUuid> chunk(
            candidates.begin() + std::ptrdiff_t(start),
            candidates.begin()
                + std::ptrdiff_t(std::min(start + CorvaneClient::maxDocumentsPerRequest, candidates.size())));

        batch = currentBatch(context_, batchID);
        if (!batch)
            co_return accepted;
        CorvaneRequest request{.batchId = DirectLLMCoordinator::identifierText(batchID),
                               .grounded = grounded,
                               .model = model_.toStdString()};
        for (const QUuid& documentID : chunk) {
            if (const auto document = currentDocument(*batch, documentID))
                request.documents.push_back(requestDocument(*document));
        }
        batch.reset();
        if (request.documents.empty())
            continue;

        std::optional<CorvaneResponse> reply;
        std::exception_ptr failure;
        try {
            auto sending = offMainThread([client = client_, request, key, deviceID, stopToken] {
                return client.extract(request, key, deviceID, stopToken);
            });
            reply = co_await sending;
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            // Reported below, with the documents the requests before this one resolved.
            failure = std::current_exception();
        }
        if (failure)
            failAfter(accepted, failure);
        // The gateway counted these documents once it answered, whatever the answer holds.
        if (!key)
            freeTier_.record(std::int64_t(request.documents.size()));
        if (reply->schemaVersion != CorvaneRequest::currentSchemaVersion)
            failAfter(accepted, std::make_exception_ptr(AcademicClientError::parseFailed()));

        batch = currentBatch(context_, batchID);
        if (!batch)
            co_return accepted;
        const int acceptedNow = apply(*reply, *batch, chunk);
        batch.reset();
        try {
            context_.save();
        } catch (const std::exception&) {
            failAfter(accepted, std::current_exception());
        }
        accepted += acceptedNow;
        throwIfCancelled(stopToken);
    }
    co_return accepted;
}

QString CorvaneCoordinator::deviceID() const
{
    if (std::optional<QString> stored = freeTier_.deviceID())
        return *stored;
    const QString made = QString::fromStdString(UUID::random().uuidString());
    // Stored before anything is sent, so that every later request names the same installation.
    freeTier_.defaults().setValue(CorvaneFreeTier::deviceIDKey, made);
    freeTier_.defaults().sync();
    return made;
}

int CorvaneCoordinator::apply(const CorvaneResponse& reply, const BatchEntity& batch,
                              const std::vector<QUuid>& chunk) const
{
    QHash<QString, QUuid> members;
    for (const QUuid& documentID : chunk)
        members.insert(QString::fromStdString(DirectLLMCoordinator::identifierText(documentID)), documentID);

    int accepted = 0;
    QSet<QString> handled;
    for (const CorvaneResult& result : reply.results) {
        const QString documentID = QString::fromStdString(result.documentId);
        const auto member = members.constFind(documentID);
        if (member == members.constEnd() || handled.contains(documentID))
            continue;
        handled.insert(documentID);
        const auto document = currentDocument(batch, *member);
        if (!document)
            continue;
        const std::optional<Citation> citation =
            result.citation ? CorvaneCitationMapper::citation(*result.citation) : std::nullopt;
        if (!DirectLLMCoordinator::acceptsAnswer(result.error, result.confidence, result.needsReview,
                                                 citation.has_value())) {
            document->setEnrichmentSource(attemptedSource);
            document->setNeedsReview(true);
            continue;
        }
        document->apply(*citation, source);
        // Identifiers the document already has are its own; the gateway's only fill the gaps.
        if (!document->extractedArxiv() && result.citation->arxivId)
            document->setExtractedArxiv(QString::fromStdString(*result.citation->arxivId));
        if (!document->extractedPMID() && result.citation->pmid)
            document->setExtractedPMID(QString::fromStdString(*result.citation->pmid));
        document->setNeedsReview(false);
        ++accepted;
    }
    return accepted;
}

} // namespace quillbrae
