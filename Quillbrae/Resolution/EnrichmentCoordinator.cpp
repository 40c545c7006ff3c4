#include "Resolution/EnrichmentCoordinator.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/OffMainThread.h"
#include "Resolution/CatalogExchangeTally.h"
#include "Resolution/CurrentBatch.h"
#include "Resolution/OptionalText.h"
#include "Store/StoreContext.h"

#include "Catalogs/Reconciler.h"
#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReadError.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <atomic>

namespace quillbrae {
namespace {

bool hasIdentifier(const DocumentEntity& document)
{
    return document.extractedDOI() || document.extractedArxiv() || document.extractedPMID() || document.extractedISBN();
}

// Lookups are counted as they finish on the pool and reported on the main thread, where the
// count only goes up: each number from 1 to the total is reported once and in order, however the
// queued reports and the end of the lookups interleave.
struct FinishedLookups {
    std::atomic<int> finished = 0;
    int reported = 0; // main thread only
};

} // namespace

EnrichmentCoordinator::EnrichmentCoordinator(StoreContext& context, CatalogClients catalogs, Hook beforeFoldback)
    : context_(context), catalogs_(std::move(catalogs)), beforeFoldback_(std::move(beforeFoldback))
{
}

QCoro::Task<EnrichmentCoordinator::Result> EnrichmentCoordinator::enrich(std::shared_ptr<BatchEntity> batch,
                                                                         std::stop_token stopToken)
{
    return enrich(std::move(batch), Progress(), std::move(stopToken));
}

QCoro::Task<EnrichmentCoordinator::Result> EnrichmentCoordinator::enrich(std::shared_ptr<BatchEntity> batch,
                                                                         Progress progress, std::stop_token stopToken)
{
    const QUuid batchID = batch->id();
    std::vector<Snapshot> snapshots;
    for (const auto& document : batch->documents()) {
        if (auto taken = snapshot(*document))
            snapshots.push_back(std::move(*taken));
    }
    // From here on the batch is found again by id: it may be gone once the lookups are back.
    batch.reset();
    if (progress)
        progress(0, int(snapshots.size()));

    auto lookingUp = lookUpAll(std::move(snapshots), progress, stopToken);
    const std::vector<Outcome> outcomes = co_await lookingUp;
    if (beforeFoldback_) {
        auto hook = beforeFoldback_();
        co_await hook;
    }
    co_return foldBack(outcomes, batchID, stopToken);
}

std::optional<EnrichmentCoordinator::Snapshot> EnrichmentCoordinator::snapshot(const DocumentEntity& document)
{
    // A dismissed document is still looked up: only the user's acceptance settles a citation.
    if (document.reviewedByUser())
        return std::nullopt;
    if (hasIdentifier(document))
        return Snapshot{document.id(),
                        document.citation(),
                        utf8(document.extractedDOI()),
                        utf8(document.extractedArxiv()),
                        utf8(document.extractedPMID()),
                        utf8(document.extractedISBN()),
                        Lookup::identifiers};
    if (needsTitleSearch(document))
        return Snapshot{document.id(), document.citation(), {}, {}, {}, {}, Lookup::title};
    return std::nullopt;
}

bool EnrichmentCoordinator::needsTitleSearch(const DocumentEntity& document)
{
    // The title is tested as stored: one of white space alone is still searched for.
    const bool hasTitleText = document.extractedTitle() && !document.extractedTitle()->isEmpty();
    const bool confirmedBefore = !document.needsReview() && document.enrichmentSource();
    return hasTitleText && !hasIdentifier(document) && !confirmedBefore;
}

QCoro::Task<std::vector<EnrichmentCoordinator::Outcome>>
EnrichmentCoordinator::lookUpAll(std::vector<Snapshot> snapshots, Progress progress, std::stop_token stopToken) const
{
    const int total = int(snapshots.size());
    auto finished = std::make_shared<FinishedLookups>();
    const auto report = [finished, progress, total] {
        while (finished->reported < finished->finished.load()) {
            ++finished->reported;
            progress(finished->reported, total);
        }
    };
    // Reports queued to this object and not yet delivered are dropped with it when the run ends.
    QObject mainThread;
    QObject* const receiver = &mainThread;
    const bool reports = bool(progress);
    auto lookups = [snapshots = std::move(snapshots), catalogs = catalogs_, stopToken, finished, receiver, report,
                    reports] {
        // Once one lookup has found the network down, the others of the run are not sent: each
        // would only wait for the same failure.
        std::atomic<bool> networkDown = false;
        return throwingConcurrentMap(
            snapshots, maximumLookupsInFlight,
            [&](const Snapshot& snapshot, std::stop_token lookupToken) {
                Outcome outcome =
                    networkDown ? notLookedUp(snapshot) : lookUp(snapshot, catalogs, std::move(lookupToken));
                if (outcome.networkDown)
                    networkDown = true;
                ++finished->finished;
                if (reports)
                    QMetaObject::invokeMethod(receiver, report, Qt::QueuedConnection);
                return outcome;
            },
            stopToken);
    };
    auto running = offMainThread(std::move(lookups));
    std::vector<Outcome> outcomes = co_await running;
    throwIfCancelled(stopToken);
    // Lookups that finished just before the end may not have had their report delivered yet.
    if (reports)
        report();
    co_return outcomes;
}

EnrichmentCoordinator::Outcome EnrichmentCoordinator::lookUp(const Snapshot& snapshot, const CatalogClients& catalogs,
                                                             std::stop_token stopToken)
{
    if (snapshot.lookup == Lookup::identifiers) {
        const auto tally = std::make_shared<CatalogExchangeTally>(catalogs.fetcher);
        ReconciledCitation result = catalogs.enrichmentService(tally).enrich(
            snapshot.citation, snapshot.doi, snapshot.arxiv, snapshot.pmid, snapshot.isbn, stopToken);
        throwIfCancelled(stopToken);
        std::string source = result.source.value_or(onlineSource);
        const bool unmatched = !result.matchedSource;
        return {snapshot.id, std::move(result), std::move(source), unmatched && tally->everyRequestFailed(),
                unmatched && tally->neverReachedAHost()};
    }

    if (!snapshot.citation.title || snapshot.citation.title->empty())
        return unmatchedTitleSearch(snapshot);
    std::vector<Citation> found;
    const auto tally = std::make_shared<CatalogExchangeTally>(catalogs.fetcher);
    // A search that fails at the catalog leaves the document for review; the other lookups go on.
    const auto failedSearch = [&] {
        Outcome outcome = unmatchedTitleSearch(snapshot);
        outcome.catalogsUnreachable = tally->everyRequestFailed();
        outcome.networkDown = tally->neverReachedAHost();
        return outcome;
    };
    try {
        found = catalogs.crossref(tally).search(*snapshot.citation.title, titleSearchRows, stopToken);
    } catch (const AcademicClientError&) {
        return failedSearch();
    } catch (const HTTPTransportError&) {
        return failedSearch();
    } catch (const JSONReadError&) {
        return failedSearch();
    }
    throwIfCancelled(stopToken);
    return {snapshot.id, Reconciler::reconcile(snapshot.citation, found), titleSearchSource};
}

EnrichmentCoordinator::Outcome EnrichmentCoordinator::unmatchedTitleSearch(const Snapshot& snapshot)
{
    return {snapshot.id, ReconciledCitation{.citation = snapshot.citation, .matchedSource = false, .needsReview = true},
            titleSearchSource};
}

EnrichmentCoordinator::Outcome EnrichmentCoordinator::notLookedUp(const Snapshot& snapshot)
{
    Outcome outcome{snapshot.id,
                    ReconciledCitation{.citation = snapshot.citation, .matchedSource = false, .needsReview = true},
                    snapshot.lookup == Lookup::title ? titleSearchSource : onlineSource};
    outcome.catalogsUnreachable = true;
    return outcome;
}

EnrichmentCoordinator::Result EnrichmentCoordinator::foldBack(const std::vector<Outcome>& outcomes,
                                                              const QUuid& batchID, const std::stop_token& stopToken)
{
    throwIfCancelled(stopToken);
    const auto batch = currentBatch(context_, batchID);
    if (!batch)
        return {};
    QHash<QUuid, std::shared_ptr<DocumentEntity>> documents;
    for (auto& document : batch->documents())
        documents.insert(document->id(), std::move(document));

    Result result;
    for (const Outcome& outcome : outcomes) {
        const auto found = documents.constFind(outcome.id);
        if (found == documents.constEnd())
            continue;
        DocumentEntity& document = **found;
        if (outcome.catalogsUnreachable)
            ++result.notLookedUp;
        if (outcome.result.matchedSource) {
            document.apply(outcome.result.citation, QString::fromStdString(outcome.source));
            document.setNeedsReview(outcome.result.needsReview);
            if (!outcome.result.needsReview)
                ++result.confirmed;
        } else if (!(outcome.catalogsUnreachable && document.isVerified())) {
            // Catalogs that could not be reached say nothing against a citation one of them
            // confirmed before; only an answer without a match sends it back to review.
            document.setNeedsReview(true);
        }
    }
    context_.save();
    return result;
}

} // namespace quillbrae
