#pragma once

#include "Synthesis/EvidenceSynthesisProviding.h"
#include "Synthesis/SynthesisOutboundDisclosure.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <stop_token>

namespace quillbrae {

class AppSettings;
class StoreContext;
class SynthesisRunEntity;

// The last gate before evidence leaves for a model, and the bookkeeping of each synthesis run.
// Main thread only, where the store context lives; only the model call itself runs off it.
class ModelSynthesisDispatcher {
public:
    static constexpr int responseByteLimit = 1'000'000;

    explicit ModelSynthesisDispatcher(std::shared_ptr<const EvidenceSynthesisProviding> provider);

    const std::shared_ptr<const EvidenceSynthesisProviding>& provider() const { return provider_; }

    // Sends the disclosure's request with its model and the trimmed key off the main thread. A hosted
    // endpoint is refused at once, before anything is sent, with ModelSynthesisDispatchError, checked in
    // this order, when online lookups are off, the key is empty or the disclosure's consent hash is not
    // the approved one; a local endpoint needs none of these. The awaited call passes the provider's
    // errors through unchanged, CancellationError among them.
    QCoro::Task<EvidenceSynthesisResult> dispatch(SynthesisOutboundDisclosure disclosure,
                                                  const QString& approvedConsentHash, const QString& apiKey,
                                                  bool isLocal, const AppSettings& settings,
                                                  std::stop_token stopToken) const;

    // Whether a provider configuration can run: supported, its base URL accepted as local or as an
    // authorised hosted endpoint, and local or with a stored key.
    static bool isReady(bool supported, bool isLocal, const QString& baseURL, bool hasStoredKey);

    // Ends the run "succeeded" with the result stored, and saves. Throws ObjectStoreError.
    static void recordSuccess(SynthesisRunEntity& run, const EvidenceSynthesisResult& result, StoreContext& context);
    // Ends the run "cancelled" for a CancellationError, otherwise "failed", with the error's sentence
    // and without a result, and saves. Throws ObjectStoreError.
    static void recordFailure(SynthesisRunEntity& run, const std::exception& error, StoreContext& context);
    // The sentence a run ended by this error keeps: the user's cancel, a refusal's fixed sentence,
    // otherwise the study side's description (studyFailureDescription).
    static QString failureMessage(const std::exception& error);

    // Every pending run of the store, of any project, becomes "interrupted", except the runs still
    // in flight in this process (InFlight); saves only when one did. Throws ObjectStoreError.
    static void markInterruptedRuns(StoreContext& context);
    // The sweep above, only the first time it is asked for in this process: what is still pending
    // then was left by an earlier process. A later sweep could close a run that another panel is
    // still awaiting. Throws as the sweep does, and is not tried again after a failure.
    static void markInterruptedRunsOncePerProcess(StoreContext& context);

    // Marks a run as in flight in this process for as long as it lives, so that no sweep closes it
    // as interrupted. Main thread only.
    class InFlight {
    public:
        explicit InFlight(QUuid runID);
        ~InFlight();
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

        static bool contains(const QUuid& runID);

    private:
        QUuid runID_;
    };

private:
    std::shared_ptr<const EvidenceSynthesisProviding> provider_;
};

} // namespace quillbrae
