/*
 * Guards and records model synthesis runs. dispatch checks a hosted request against the settings,
 * the key and the confirmed consent hash, then hands the provider call to a worker thread. The
 * static record functions write a run's ending to the store and save it. A process-wide map, kept
 * through InFlight guards, counts the runs this process is still working on, so the pending-run
 * sweep can tell a run left by an earlier process from one still being awaited.
 * markInterruptedRunsOncePerProcess limits that sweep to its first call.
 */
#include "Study/ModelSynthesisDispatcher.h"

#include "Foundation/AppSettings.h"
#include "Foundation/OffMainThread.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "Store/StoreContext.h"
#include "Study/ModelSynthesisDispatchError.h"
#include "Study/StudyFailureDescription.h"

#include "Platform/Cancellation.h"
#include "Platform/JSONWriter.h"
#include "Synthesis/SynthesisEndpoint.h"
#include "Synthesis/SynthesisTransportError.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace quillbrae {
namespace {

// The runs in flight in this process, each with the number of its registrations.
std::map<QUuid, int>& runsInFlight()
{
    // This function-local static is built on first use and shared by every InFlight guard and
    // every sweep. It has no lock, and the header limits InFlight to the main thread.
    static std::map<QUuid, int> runs;
    return runs;
}

} // namespace

ModelSynthesisDispatcher::InFlight::InFlight(QUuid runID) : runID_(std::move(runID))
{
    // The map counts guards rather than flagging runs, so two guards for one run ID keep it in
    // flight until both are gone: two constructions give 2, and one destruction leaves 1.
    ++runsInFlight()[runID_];
}

ModelSynthesisDispatcher::InFlight::~InFlight()
{
    auto& runs = runsInFlight();
    // The entry is erased when its count reaches zero, so contains reports only runs with a living
    // guard; a missing entry is left alone.
    if (const auto entry = runs.find(runID_); entry != runs.end() && --entry->second <= 0)
        runs.erase(entry);
}

bool ModelSynthesisDispatcher::InFlight::contains(const QUuid& runID)
{
    return runsInFlight().contains(runID);
}

ModelSynthesisDispatcher::ModelSynthesisDispatcher(std::shared_ptr<const EvidenceSynthesisProviding> provider)
    : provider_(std::move(provider))
{
}

QCoro::Task<EvidenceSynthesisResult> ModelSynthesisDispatcher::dispatch(SynthesisOutboundDisclosure disclosure,
                                                                        const QString& approvedConsentHash,
                                                                        const QString& apiKey, bool isLocal,
                                                                        const AppSettings& settings,
                                                                        std::stop_token stopToken) const
{
    // The key is trimmed before any check, so a key of only whitespace counts as empty; " \t
    // sk-local-1\n " reaches the provider as "sk-local-1".
    std::string key = apiKey.trimmed().toStdString();
    // A local endpoint skips all three checks, so it runs even with online lookups off, no key and
    // no approved hash.
    if (!isLocal) {
        if (!settings.allowOnlineLookups())
            throw ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::onlineDisabled);
        if (key.empty())
            throw ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::keyRequired);
        // The hash belongs to the disclosure actually being sent, so any change since the user
        // confirmed, such as another model, makes it differ from the approved one.
        if (QString::fromStdString(disclosure.consentHash) != approvedConsentHash)
            throw ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::perRunConsentRequired);
    }
    // Everything is captured by value or moved in, so the closure owns all it needs while it runs
    // on another thread after dispatch has returned. The provider receives !isLocal, which is true
    // for a hosted endpoint.
    auto call = [provider = provider_, request = std::move(disclosure.request), model = std::move(disclosure.model),
                 key = std::move(key), isLocal,
                 stopToken]() { return provider->synthesize(request, model, key, !isLocal, stopToken); };
    return offMainThread(std::move(call));
}

bool ModelSynthesisDispatcher::isReady(bool supported, bool isLocal, const QString& baseURL, bool hasStoredKey)
{
    if (!supported)
        return false;
    try {
        // The endpoint is built only to validate the URL. Per the tests it throws for plain http
        // on a hosted endpoint and for a public host marked local, and either case gives false.
        const SynthesisEndpoint endpoint(baseURL.toStdString(), !isLocal);
    } catch (const SynthesisTransportError&) {
        return false;
    }
    // Only a hosted endpoint needs the stored key.
    return isLocal || hasStoredKey;
}

void ModelSynthesisDispatcher::recordSuccess(SynthesisRunEntity& run, const EvidenceSynthesisResult& result,
                                             StoreContext& context)
{
    run.setStatus(SynthesisRunStatus::succeeded);
    run.setCompletedAt(QDateTime::currentDateTimeUtc());
    // Any earlier error message is cleared, so the stored run describes only this success.
    run.setErrorMessage(std::nullopt);
    run.setResultData(QByteArray::fromStdString(encodeJSON(result.toJSON())));
    // If save throws ObjectStoreError, the entity is still changed in memory, because the setters
    // ran first.
    context.save();
}

QString ModelSynthesisDispatcher::failureMessage(const std::exception& error)
{
    // Cancellation is tested first, so it gets its own sentence instead of
    // studyFailureDescription's.
    if (dynamic_cast<const CancellationError*>(&error))
        return QCoreApplication::translate("ModelSynthesisDispatcher",
                                           "You cancelled this synthesis before the model answered.");
    return studyFailureDescription(error);
}

void ModelSynthesisDispatcher::recordFailure(SynthesisRunEntity& run, const std::exception& error,
                                             StoreContext& context)
{
    // Only a CancellationError counts as cancelled; a refusal, a transport error or any other
    // exception ends the run as failed.
    const bool cancelled = dynamic_cast<const CancellationError*>(&error) != nullptr;
    run.setStatus(cancelled ? SynthesisRunStatus::cancelled : SynthesisRunStatus::failed);
    run.setCompletedAt(QDateTime::currentDateTimeUtc());
    run.setErrorMessage(failureMessage(error));
    // A run that did not succeed shows no result, even one a sweep's overlap left behind.
    run.setResultData(std::nullopt);
    context.save();
}

void ModelSynthesisDispatcher::markInterruptedRuns(StoreContext& context)
{
    // Reads every run of the store, regardless of project, then keeps only the pending runs that
    // no InFlight guard holds.
    auto runs = context.fetchAll<SynthesisRunEntity>();
    std::erase_if(runs, [](const auto& run) {
        return run->status() != SynthesisRunStatus::pending || InFlight::contains(run->id());
    });
    // Returning early skips the save, so a sweep with nothing to do succeeds even when the store
    // refuses writes.
    if (runs.empty())
        return;
    // One timestamp serves the whole sweep, so every run it closes gets the same completedAt.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& run : runs) {
        run->setStatus(SynthesisRunStatus::interrupted);
        run->setCompletedAt(now);
        run->setErrorMessage(QCoreApplication::translate("ModelSynthesisDispatcher",
                                                         "The previous synthesis was interrupted before completion."));
    }
    // A single save covers all the changed runs.
    context.save();
}

void ModelSynthesisDispatcher::markInterruptedRunsOncePerProcess(StoreContext& context)
{
    static bool swept = false;
    // std::exchange sets the flag before the sweep runs, so a sweep that throws still counts as
    // done and is not tried again.
    if (std::exchange(swept, true))
        return;
    markInterruptedRuns(context);
}

} // namespace quillbrae
