#pragma once

#include "Resolution/CatalogClients.h"

#include "Catalogs/ReconciledCitation.h"
#include "Citation/Citation.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbrae {

class BatchEntity;
class DocumentEntity;
class StoreContext;

// Confirms and completes the citations of a batch's documents from the scholarly catalogs: by a
// document's identifiers through the enrichment service, or, for a title that no source has
// confirmed yet, by a Crossref search. The lookups run on pool threads, at most three at a time;
// every result is written back on the main thread, once all lookups are done, and the store is
// saved once. Serves the scan, the resolution run and the batch screen's re-run of lookups.
//
// Runs on the main thread. A stopped token ends the run with CancellationError, and from the
// moment it stops no document is changed. The batch is found again by id after the lookups, so a
// batch deleted meanwhile ends the run quietly, with nothing written.
class EnrichmentCoordinator {
public:
    // Called on the main thread: once with (0, lookups) before they start, then after each
    // finished lookup with the number finished so far.
    using Progress = std::function<void(int completed, int total)>;
    // Awaited after the lookups and before anything is written back.
    using Hook = std::function<QCoro::Task<>()>;

    static constexpr int maximumLookupsInFlight = 3;
    static constexpr int titleSearchRows = 5;
    // The source of an identifier match whose catalog gave no name, and of every title search.
    static inline const std::string onlineSource = "online";
    static inline const std::string titleSearchSource = "crossref-title-search";

    // What one run did.
    struct Result {
        // Documents a catalog confirmed.
        int confirmed = 0;
        // Documents whose lookup got no answer from any catalog, because every request failed or
        // because the network had already shown itself unreachable in this run.
        int notLookedUp = 0;

        friend bool operator==(const Result&, const Result&) = default;
    };

    // The context must outlive every run.
    EnrichmentCoordinator(StoreContext& context, CatalogClients catalogs, Hook beforeFoldback = {});

    // Throws CancellationError, the error of a lookup that fails other than through a catalog, or
    // ObjectStoreError when the save fails (the changes then stay in the context).
    QCoro::Task<Result> enrich(std::shared_ptr<BatchEntity> batch, std::stop_token stopToken = {});
    QCoro::Task<Result> enrich(std::shared_ptr<BatchEntity> batch, Progress progress, std::stop_token stopToken = {});

private:
    enum class Lookup { identifiers, title };

    // What a lookup needs of a document, copied on the main thread so that no lookup touches a
    // stored object.
    struct Snapshot {
        QUuid id;
        Citation citation;
        std::optional<std::string> doi;
        std::optional<std::string> arxiv;
        std::optional<std::string> pmid;
        std::optional<std::string> isbn;
        Lookup lookup;
    };

    struct Outcome {
        QUuid id;
        ReconciledCitation result;
        std::string source;
        // No match because no catalog could be reached: every request of the lookup failed, or
        // none was sent once the network was known to be down.
        bool catalogsUnreachable = false;
        // Not one host could be resolved or reached: the rest of the run is not sent.
        bool networkDown = false;
    };

    static std::optional<Snapshot> snapshot(const DocumentEntity& document);
    static bool needsTitleSearch(const DocumentEntity& document);
    QCoro::Task<std::vector<Outcome>> lookUpAll(std::vector<Snapshot> snapshots, Progress progress,
                                                std::stop_token stopToken) const;
    static Outcome lookUp(const Snapshot& snapshot, const CatalogClients& catalogs, std::stop_token stopToken);
    static Outcome unmatchedTitleSearch(const Snapshot& snapshot);
    static Outcome notLookedUp(const Snapshot& snapshot);
    Result foldBack(const std::vector<Outcome>& outcomes, const QUuid& batchID, const std::stop_token& stopToken);

    StoreContext& context_;
    CatalogClients catalogs_;
    Hook beforeFoldback_;
};

} // namespace quillbrae
