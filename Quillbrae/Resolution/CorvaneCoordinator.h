#pragma once

#include "Resolution/CorvaneFreeTier.h"

#include "Providers/CorvaneClient.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quillbrae {

class APIKeyStore;
class BatchEntity;
class DocumentEntity;
class StoreContext;

// The model stage when the user chose the hosted Corvane gateway. Over one batch it sends the
// documents that still need review and that the gateway has not tried, in requests of at most 25
// documents, one request after another, and writes each confident answer into its document (with
// the arXiv and PubMed identifiers the gateway found, where the document had none); a document
// whose answer is not confident enough is marked as tried by the gateway and left for the user.
//
// With the user's gateway key every candidate is sent. Without one, requests carry this
// installation's anonymous identifier, and no more documents are sent than remain of today's
// allowance, which records each request's documents. Built for one run; runs on the main thread.
class CorvaneCoordinator {
public:
    // The stored gateway key; called once at the start of a run, on a pool thread.
    using KeyProvider = std::function<std::optional<QString>()>;

    static inline const QString source = QStringLiteral("corvane");
    static inline const QString attemptedSource = QStringLiteral("corvane-attempted");

    // The context and the allowance's store must outlive the run.
    CorvaneCoordinator(StoreContext& context, CorvaneClient client, QString model, KeyProvider keyProvider,
                       CorvaneFreeTier freeTier);

    // The gateway's key store (the Secret Service item of the hosted service).
    static const APIKeyStore& keyStore();
    // The stored gateway key, or none. A blocking call: not for the main thread.
    static std::optional<QString> storedKey();
    // Whether a gateway key is stored; the pipeline's test for the hosted stage. A blocking call.
    static bool hasStoredKey();

    // The number of documents accepted over all requests of the run. Gives 0 and sends nothing
    // while online lookups are off, without candidates, or, keyless, with nothing left of today's
    // allowance. Each request's answers are applied and saved before the next request is built.
    //
    // A failed request (an HTTP status, a transport failure, a reply that does not read) or a
    // reply of another schema version than 1 ends the run: the requests before it stay applied and
    // saved, and the failure is thrown as it is when none of them accepted a document, else inside
    // an IncompleteResolutionError with their count. A request's documents count against the
    // allowance once its reply has arrived, whatever it holds. Throws CancellationError (checked
    // before each request and after each save) and ObjectStoreError when a save fails. A batch
    // deleted meanwhile ends the run quietly.
    QCoro::Task<int> resolve(std::shared_ptr<BatchEntity> batch, bool onlineLookupsAllowed, bool grounded,
                             std::stop_token stopToken = {});

private:
    // This installation's anonymous identifier, made and stored first when there is none.
    QString deviceID() const;
    // Applies one chunk's reply; gives how many documents it accepted.
    int apply(const CorvaneResponse& reply, const BatchEntity& batch, const std::vector<QUuid>& chunk) const;

    StoreContext& context_;
    CorvaneClient client_;
    QString model_;
    KeyProvider keyProvider_;
    CorvaneFreeTier freeTier_;
};

} // namespace quillbrae
