/*
 * Builds and runs the ordered stages that resolve a batch's citations: reading on this computer,
 * scholarly catalogs, then one model stage chosen from settings (the hosted gateway, a direct
 * provider, or a placeholder that can never run). Each Stage pairs an id and a display name with
 * an availability check, which gives a reason when the stage cannot run, and a run function that
 * gives the number of documents resolved. run() takes the stages in order: it skips an unavailable
 * stage with its reason, records a translated failure message for a stage that throws and moves
 * on, rethrows cancellation, and stops once the batch is gone. The stage lambdas capture the
 * context and settings by reference, so both must outlive the pipeline.
 */
#include "Resolution/ResolutionPipeline.h"

#include "Foundation/APIKeyStore.h"
#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/FailureDescription.h"
#include "Resolution/CorvaneCoordinator.h"
#include "Resolution/CurrentBatch.h"
#include "Resolution/DirectLLMCoordinator.h"
#include "Resolution/EnrichmentCoordinator.h"
#include "Resolution/IncompleteResolutionError.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/HTTPTransportLibrary.h"
#include "Platform/URLSessionFetcher.h"
#include "Providers/LLMProviderFactory.h"

#include <QCoreApplication>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quillbrae {
namespace {

using Status = ResolutionPipeline::StageOutcome::Status;

// Shared by HTTP 404 and by AcademicClientError's notFound kind.
QString notFoundMessage()
{
    return QCoreApplication::translate("ResolutionPipeline",
                                       "The selected model or endpoint wasn't found. Check the provider settings.");
}

// The reason the online stages give while online lookups are off.
QString offlineReason()
{
    return QCoreApplication::translate("ResolutionPipeline", "Online lookups are off in Settings");
}

// The gate is asked again when resolve runs, not when the stage is built. The resolver lives in
// this coroutine's frame, so awaiting its task here keeps it alive for the whole pass.
QCoro::Task<int> resolveOnDevice(StoreContext& context, std::function<FoundationModelGate::Status()> status,
                                 OnDeviceResolver::Extractor extractor, std::shared_ptr<BatchEntity> batch,
                                 std::stop_token stopToken)
{
    OnDeviceResolver resolver(
        context, [status] { return status() == FoundationModelGate::Status::ready; }, std::move(extractor));
    auto resolving = resolver.resolve(std::move(batch), std::move(stopToken));
    co_return co_await resolving;
}

QCoro::Task<int> enrichFromCatalogs(StoreContext& context, CatalogClients catalogs, std::shared_ptr<BatchEntity> batch,
                                    std::stop_token stopToken)
{
    EnrichmentCoordinator coordinator(context, std::move(catalogs));
    auto enriching = coordinator.enrich(std::move(batch), std::move(stopToken));
    const EnrichmentCoordinator::Result result = co_await enriching;
    // Only the confirmed count is reported as this stage's resolved documents.
    co_return result.confirmed;
}

QCoro::Task<int> resolveThroughGateway(StoreContext& context, const AppSettings& settings, CorvaneFreeTier freeTier,
                                       std::shared_ptr<BatchEntity> batch, std::stop_token stopToken)
{
    // Each run gets a new fetcher and reads the gateway endpoint from settings at that moment.
    CorvaneClient client(std::make_shared<URLSessionFetcher>(), settings.corvaneEndpoint().toStdString());
    CorvaneCoordinator coordinator(context, std::move(client), QString::fromUtf8(CorvaneClient::defaultModel),
                                   CorvaneCoordinator::storedKey, std::move(freeTier));
    // The gateway is asked for citations from the documents alone, without a search of its own.
    auto resolving = coordinator.resolve(std::move(batch), settings.allowOnlineLookups(), false, std::move(stopToken));
    co_return co_await resolving;
}

QCoro::Task<int> resolveThroughProvider(StoreContext& context, const AppSettings& settings,
                                        ResolutionPipeline::DirectTarget target, std::shared_ptr<BatchEntity> batch,
                                        std::stop_token stopToken)
{
    const auto fetcher = std::make_shared<URLSessionFetcher>();
    std::optional<std::string> baseURL;
    if (target.baseURL)
        baseURL = target.baseURL->toStdString();
    // The client is built from the provider, the model and the optional base URL, and shares the
    // fetcher with the local-model preparer below.
    std::shared_ptr<const CitationLLMProviding> client = LLMProviderFactory::makeClient(
        LLMProviderConfiguration(target.id, target.model.toStdString(), std::move(baseURL)), fetcher);
    // The key is fetched through the lambda whenever the coordinator asks for it, not read once
    // here.
    DirectLLMCoordinator coordinator(
        context, target.id, std::move(client), target.model,
        [provider = target.id] { return DirectLLMCoordinator::storedKey(provider); },
        DirectLLMCoordinator::allowsKeylessRequests(target.id, target.baseURL),
        DirectLLMCoordinator::standardRetryDelay,
        DirectLLMCoordinator::localModelPreparer(target.id, target.baseURL, fetcher));
    auto resolving = coordinator.resolve(std::move(batch), settings.allowOnlineLookups(), std::move(stopToken));
    co_return co_await resolving;
}

// The placeholder stage is never available, so this is never run.
QCoro::Task<int> resolveNothing(std::shared_ptr<BatchEntity>, std::stop_token)
{
    // resolverStage's availability check always gives a reason, so run() skips that stage before
    // this could be called.
    co_return 0;
}

// Why the on-device stage cannot run with the gate in this state; none when it is ready.
std::optional<QString> onDeviceReason(FoundationModelGate::Status status)
{
    // unsupported breaks out to the fallback sentence, which any status not named in the switch
    // also gets.
    switch (status) {
    case FoundationModelGate::Status::ready:
        return std::nullopt;
    case FoundationModelGate::Status::needsAppleIntelligence:
        return QCoreApplication::translate("ResolutionPipeline", "Turn on the on-device model in System Settings");
    case FoundationModelGate::Status::downloading:
        return QCoreApplication::translate("ResolutionPipeline", "The on-device model is still downloading");
    case FoundationModelGate::Status::unsupported:
        break;
    case FoundationModelGate::Status::osTooOld:
        return QCoreApplication::translate("ResolutionPipeline",
                                           "The on-device model requires a newer operating system");
    }
    return QCoreApplication::translate("ResolutionPipeline", "The on-device model is not supported on this computer");
}

// 400 and 422 share one sentence, as do 401 and 403. Any 5xx, such as 503, reads as temporarily
// unavailable; anything else, such as 418, gives "The service returned an error (HTTP 418)."
QString httpStatusMessage(std::int64_t status)
{
    switch (status) {
    case 400:
    case 422:
        return QCoreApplication::translate(
            "ResolutionPipeline", "The provider rejected the request. Check the selected model and server settings.");
    case 401:
    case 403:
        return QCoreApplication::translate("ResolutionPipeline",
                                           "The service rejected the API key. No documents were changed.");
    case 404:
        return notFoundMessage();
    case 429:
        return QCoreApplication::translate("ResolutionPipeline",
                                           "The service is rate-limiting requests. Try again in a few minutes.");
    default:
        break;
    }
    if (status >= 500 && status <= 599)
        return QCoreApplication::translate("ResolutionPipeline",
                                           "The service is temporarily unavailable. Try again later.");
    return QCoreApplication::translate("ResolutionPipeline", "The service returned an error (HTTP %1).").arg(status);
}

// libcurl's result codes of an exchange whose connection went away under it.
bool connectionWasLost(int transportCode)
{
    // Any other code, timeouts and connection failures included, is not counted as a lost
    // connection.
    switch (transportCode) {
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return true;
    default:
        return false;
    }
}

// What went wrong with an exchange that has no sentence of its own.
QString transportDescription(const HTTPTransportError& error)
{
    // The four kinds above get fixed sentences. Otherwise a nonzero libcurl code gives the
    // library's own description plus a period, and a zero code gives the generic sentence.
    switch (error.kind()) {
    case HTTPTransportError::Kind::invalidRequest:
        return QCoreApplication::translate("ResolutionPipeline", "The address isn't a valid web address.");
    case HTTPTransportError::Kind::secretNotProtected:
        return QCoreApplication::translate("ResolutionPipeline", "The key would have been sent without encryption.");
    case HTTPTransportError::Kind::tooLarge:
        return QCoreApplication::translate("ResolutionPipeline", "The response was too large.");
    case HTTPTransportError::Kind::redirectRefused:
        return QCoreApplication::translate("ResolutionPipeline", "The service sent the request on to another address.");
    default:
        break;
    }
    if (error.transportCode() != 0)
        return QString::fromStdString(HTTPTransportLibrary::loaded().transportCodeDescription(error.transportCode()))
            + QLatin1Char('.');
    return QCoreApplication::translate("ResolutionPipeline", "The connection failed.");
}

// Timeout, connect and TLS failures get their own sentences, and a lost connection asks the user
// to check it. Anything else appends transportDescription, for example "Couldn't reach the service
// — The response was too large."
QString transportMessage(const HTTPTransportError& error)
{
    switch (error.kind()) {
    case HTTPTransportError::Kind::timedOut:
        return QCoreApplication::translate("ResolutionPipeline", "The service took too long to respond. Try again.");
    case HTTPTransportError::Kind::cannotConnect:
        return QCoreApplication::translate(
            "ResolutionPipeline", "Couldn't reach the configured server. Check its address and whether it's running.");
    case HTTPTransportError::Kind::tls:
        return QCoreApplication::translate("ResolutionPipeline",
                                           "Quillbrae couldn't establish a secure connection to the service.");
    default:
        break;
    }
    if (connectionWasLost(error.transportCode()))
        return QCoreApplication::translate("ResolutionPipeline", "Couldn't reach the service — check your connection.");
    return QCoreApplication::translate("ResolutionPipeline", "Couldn't reach the service — %1")
        .arg(transportDescription(error));
}

} // namespace

ResolutionPipeline::ResolutionPipeline(StoreContext& context, std::vector<Stage> stages)
    : context_(context), stages_(std::move(stages))
{
}

// The order is fixed: on-device reading from the first page's layout, with the gate status read
// live on each call, then catalogs, then the model stage given.
ResolutionPipeline ResolutionPipeline::standard(StoreContext& context, const AppSettings& settings,
                                                CatalogClients catalogs, Stage modelStage)
{
    return ResolutionPipeline(
        context,
        {onDeviceStage(
             context, [] { return FoundationModelGate::status(); }, OnDeviceResolver::pageLayoutExtractor()),
         catalogStage(context, settings, std::move(catalogs)), std::move(modelStage)});
}

// Uses the standard catalog clients.
ResolutionPipeline ResolutionPipeline::standard(StoreContext& context, const AppSettings& settings, Stage modelStage)
{
    return standard(context, settings, CatalogClients::standard(), std::move(modelStage));
}

// Builds the model stage from the settings and from the free tier kept in defaults.
ResolutionPipeline ResolutionPipeline::standard(StoreContext& context, const AppSettings& settings, QSettings& defaults)
{
    return standard(context, settings, defaults, CatalogClients::standard());
}

ResolutionPipeline ResolutionPipeline::standard(StoreContext& context, const AppSettings& settings, QSettings& defaults,
                                                CatalogClients catalogs)
{
    return standard(
        context, settings, std::move(catalogs),
        modelStage(context, settings, CorvaneCoordinator::hasStoredKey, CorvaneFreeTier::standard(defaults)));
}

// The raw setting picks the stage. The gateway's id gives the hosted stage, and any value that
// parses as an LLMProviderID gives a direct stage with that provider's model and base URL.
// Anything else, such as an empty or unknown value, gives the placeholder stage, which never runs.
ResolutionPipeline::Stage ResolutionPipeline::modelStage(StoreContext& context, const AppSettings& settings,
                                                         std::function<bool()> hasCorvaneKey, CorvaneFreeTier freeTier)
{
    const QString& chosen = settings.directProviderRawValue();
    if (chosen == corvaneStageID)
        return corvaneStage(context, settings, std::move(hasCorvaneKey), std::move(freeTier));
    if (const auto provider = fromRawValue<LLMProviderID>(chosen.toStdString()))
        return directStage(context, settings,
                           {*provider, DirectLLMCoordinator::model(*provider, settings),
                            DirectLLMCoordinator::baseURL(*provider, settings)});
    return resolverStage(settings);
}

// With online lookups on and no stored key, what is left of the free tier decides. For example, a
// limit of 20 with 20 used leaves 0, so the stage is unavailable; with 19 used, 1 is left and it
// can run.
ResolutionPipeline::Stage ResolutionPipeline::corvaneStage(StoreContext& context, const AppSettings& settings,
                                                           std::function<bool()> hasCorvaneKey,
                                                           CorvaneFreeTier freeTier)
{
    return {corvaneStageID, QCoreApplication::translate("ResolutionPipeline", "Quillbrae hosted"),
            [&settings, hasCorvaneKey, freeTier]() -> std::optional<QString> {
                if (!settings.allowOnlineLookups())
                    return offlineReason();
                if (hasCorvaneKey())
                    return std::nullopt;
                // Names the day's limit, not what is left of it.
                if (freeTier.limit() - freeTier.usedToday() < 1)
                    return QCoreApplication::translate(
                        "ResolutionPipeline",
                        "You've used today's %n free lookups — add a hosted-service key in Settings for more", nullptr,
                        int(freeTier.limit()));
                return std::nullopt;
            },
            [&context, &settings, freeTier](std::shared_ptr<BatchEntity> batch, std::stop_token stopToken) {
                return resolveThroughGateway(context, settings, freeTier, std::move(batch), std::move(stopToken));
            }};
}

// The id is the direct prefix followed by the provider's raw value, which hasReadyModelStage
// relies on. An OpenAI-compatible target needs a model setting and a valid base URL. A keyless
// target is then ready, and any other needs a stored key, which it lacks when forProvider gives
// none.
ResolutionPipeline::Stage ResolutionPipeline::directStage(StoreContext& context, const AppSettings& settings,
                                                          DirectTarget target)
{
    return {directStagePrefix + QString::fromUtf8(rawValue(target.id)), directStageName(target),
            [&settings, target]() -> std::optional<QString> {
                if (!settings.allowOnlineLookups())
                    return offlineReason();
                if (target.id == LLMProviderID::openAICompatible) {
                    // The stored setting itself: a compatible server has no model to fall back on.
                    if (settings.directModelCompatible().trimmed().isEmpty())
                        return QCoreApplication::translate("ResolutionPipeline",
                                                           "Choose a model for the OpenAI-compatible server");
                    if (!target.baseURL)
                        return QCoreApplication::translate("ResolutionPipeline",
                                                           "Enter a valid base URL for the OpenAI-compatible server");
                }
                if (DirectLLMCoordinator::allowsKeylessRequests(target.id, target.baseURL))
                    return std::nullopt;
                const std::optional<APIKeyStore> keys =
                    APIKeyStore::forProvider(QString::fromUtf8(rawValue(target.id)));
                if (keys && keys->hasStoredKey())
                    return std::nullopt;
                return QCoreApplication::translate("ResolutionPipeline", "No key stored for %1")
                    .arg(QString::fromUtf8(displayName(target.id)));
            },
            [&context, &settings, target](std::shared_ptr<BatchEntity> batch, std::stop_token stopToken) {
                return resolveThroughProvider(context, settings, target, std::move(batch), std::move(stopToken));
            }};
}

// status is called once for the availability check and again inside resolveOnDevice when the stage
// runs.
ResolutionPipeline::Stage ResolutionPipeline::onDeviceStage(StoreContext& context,
                                                            std::function<FoundationModelGate::Status()> status,
                                                            OnDeviceResolver::Extractor extractor)
{
    return {QStringLiteral("on-device"), QCoreApplication::translate("ResolutionPipeline", "On this computer"),
            [status] { return onDeviceReason(status()); },
            [&context, status, extractor](std::shared_ptr<BatchEntity> batch, std::stop_token stopToken) {
                return resolveOnDevice(context, status, extractor, std::move(batch), std::move(stopToken));
            }};
}

// Catalogs need only online lookups turned on.
ResolutionPipeline::Stage ResolutionPipeline::catalogStage(StoreContext& context, const AppSettings& settings,
                                                           CatalogClients catalogs)
{
    return {QStringLiteral("catalogs"), QCoreApplication::translate("ResolutionPipeline", "Scholarly catalogs"),
            [&settings]() -> std::optional<QString> {
                if (!settings.allowOnlineLookups())
                    return offlineReason();
                return std::nullopt;
            },
            [&context, catalogs](std::shared_ptr<BatchEntity> batch, std::stop_token stopToken) {
                return enrichFromCatalogs(context, catalogs, std::move(batch), std::move(stopToken));
            }};
}

// Its availability always gives a reason, offline or a prompt to choose a provider, so its run
// function is never reached.
ResolutionPipeline::Stage ResolutionPipeline::resolverStage(const AppSettings& settings)
{
    return {QStringLiteral("resolver"), QCoreApplication::translate("ResolutionPipeline", "Model resolver"),
            [&settings]() -> std::optional<QString> {
                if (!settings.allowOnlineLookups())
                    return offlineReason();
                return QCoreApplication::translate("ResolutionPipeline",
                                                   "Choose a local, direct, or hosted provider in Settings");
            },
            resolveNothing};
}

// Calls each stage's availability once; a stage is enabled exactly when there is no reason.
std::vector<ResolutionPipeline::StageReadiness> ResolutionPipeline::readiness() const
{
    std::vector<StageReadiness> result;
    for (const Stage& stage : stages_) {
        std::optional<QString> whyNot = stage.availability();
        const bool isEnabled = !whyNot;
        result.push_back({stage.id, stage.name, isEnabled, std::move(whyNot)});
    }
    return result;
}

// The batch id is taken first because `batch` is replaced by the stored batch after each stage.
QCoro::Task<std::vector<ResolutionPipeline::StageOutcome>> ResolutionPipeline::run(std::shared_ptr<BatchEntity> batch,
                                                                                   std::stop_token stopToken) const
{
    const QUuid batchID = batch->id();
    std::vector<StageOutcome> outcomes;
    for (const Stage& stage : stages_) {
        // A stop requested between stages throws before the next stage starts.
        throwIfCancelled(stopToken);
        if (std::optional<QString> reason = stage.availability()) {
            outcomes.push_back({stage.id, stage.name, Status::skipped(std::move(*reason)), 0});
            continue;
        }
        try {
            auto running = stage.run(batch, stopToken);
            const int resolved = co_await running;
            outcomes.push_back({stage.id, stage.name, Status::completed(), resolved});
        } catch (const CancellationError&) {
            // Cancellation always escapes the pipeline, unlike other failures. The outcomes
            // gathered so far are lost with it.
            throw CancellationError();
        } catch (const IncompleteResolutionError& incomplete) {
            // What the stage saved before it failed counts with the documents resolved.
            outcomes.push_back({stage.id, stage.name,
                                Status::failed(stage.name + QStringLiteral(": ") + message(incomplete)),
                                incomplete.resolvedCount()});
        } catch (const std::exception& error) {
            // One stage's failure is shown, and the stages after it still get their turn.
            outcomes.push_back(
                {stage.id, stage.name, Status::failed(stage.name + QStringLiteral(": ") + message(error)), 0});
        }
        // Each later stage is handed the batch as the store holds it now. When it has been
        // deleted, the stages after this one get no outcome at all.
        batch = currentBatch(context_, batchID);
        if (!batch)
            co_return outcomes;
    }
    co_return outcomes;
}

// Keeps the failed outcomes in their stage order.
std::vector<ResolutionPipeline::StageOutcome>
ResolutionPipeline::failedOutcomes(const std::vector<StageOutcome>& outcomes)
{
    std::vector<StageOutcome> failed;
    std::ranges::copy_if(outcomes, std::back_inserter(failed),
                         [](const StageOutcome& outcome) { return outcome.status.kind == Status::Kind::failed; });
    return failed;
}

// Only an enabled hosted or direct stage counts; the on-device, catalog and placeholder stages
// never do.
bool ResolutionPipeline::hasReadyModelStage(const std::vector<StageReadiness>& stages)
{
    return std::ranges::any_of(stages, [](const StageReadiness& stage) {
        return stage.isEnabled && (stage.id == corvaneStageID || stage.id.startsWith(directStagePrefix));
    });
}

// A keyless target's name also shows the base URL's host, for example "%1 (model at host)", with
// an empty host when none can be taken from it. Any other target gives "%1 (model)", with the
// model trimmed.
QString ResolutionPipeline::directStageName(const DirectTarget& target)
{
    const QString provider = QString::fromUtf8(displayName(target.id));
    if (DirectLLMCoordinator::allowsKeylessRequests(target.id, target.baseURL))
        return QCoreApplication::translate("ResolutionPipeline", "%1 (%2 at %3)")
            .arg(provider, target.model.trimmed(), DirectLLMCoordinator::host(*target.baseURL).value_or(QString()));
    return QCoreApplication::translate("ResolutionPipeline", "%1 (%2)").arg(provider, target.model.trimmed());
}

// An IncompleteResolutionError is described by the failure it wraps. AcademicClientError kinds map
// to fixed sentences, and an httpStatus error without a code is shown as HTTP 0. Transport errors
// go through transportMessage, and everything else through localizedDescription.
QString ResolutionPipeline::message(const std::exception& error)
{
    if (const auto* incomplete = dynamic_cast<const IncompleteResolutionError*>(&error)) {
        try {
            std::rethrow_exception(incomplete->failure());
        } catch (const std::exception& failure) {
            return message(failure);
        }
    }
    if (const auto* client = dynamic_cast<const AcademicClientError*>(&error)) {
        switch (client->kind()) {
        case AcademicClientError::Kind::notFound:
            return notFoundMessage();
        case AcademicClientError::Kind::parseFailed:
            return QCoreApplication::translate("ResolutionPipeline",
                                               "The service returned a response Quillbrae couldn't read.");
        case AcademicClientError::Kind::httpStatus:
            return httpStatusMessage(client->statusCode().value_or(0));
        }
    }
    if (const auto* transport = dynamic_cast<const HTTPTransportError*>(&error))
        return transportMessage(*transport);
    return localizedDescription(error);
}

} // namespace quillbrae
