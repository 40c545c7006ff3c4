#include "Resolution/ResolutionPipeline.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/FailureDescription.h"
#include "Resolution/CurrentBatch.h"
#include "Resolution/EnrichmentCoordinator.h"

#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"

#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quillbrae {
namespace {

using Status = ResolutionPipeline::StageOutcome::Status;

const QString kNotFoundMessage =
    QStringLiteral("The selected model or endpoint wasn't found. Check the provider settings.");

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
    co_return co_await enriching;
}

// The placeholder stage is never available, so this is never run.
QCoro::Task<int> resolveNothing(std::shared_ptr<BatchEntity>, std::stop_token)
{
    co_return 0;
}

// Why the on-device stage cannot run with the gate in this state; none when it is ready.
std::optional<QString> onDeviceReason(FoundationModelGate::Status status)
{
    switch (status) {
    case FoundationModelGate::Status::ready:
        return std::nullopt;
    case FoundationModelGate::Status::needsAppleIntelligence:
        return QStringLiteral("Turn on the on-device model in System Settings");
    case FoundationModelGate::Status::downloading:
        return QStringLiteral("The on-device model is still downloading");
    case FoundationModelGate::Status::unsupported:
        break;
    case FoundationModelGate::Status::osTooOld:
        return QStringLiteral("The on-device model requires a newer operating system");
    }
    return QStringLiteral("The on-device model is not supported on this computer");
}

QString httpStatusMessage(std::int64_t status)
{
    switch (status) {
    case 400:
    case 422:
        return QStringLiteral("The provider rejected the request. Check the selected model and server settings.");
    case 401:
    case 403:
        return QStringLiteral("The service rejected the API key. No documents were changed.");
    case 404:
        return kNotFoundMessage;
    case 429:
        return QStringLiteral("The service is rate-limiting requests. Try again in a few minutes.");
    default:
        break;
    }
    if (status >= 500 && status <= 599)
        return QStringLiteral("The service is temporarily unavailable. Try again later.");
    return QStringLiteral("The service returned an error (HTTP %1).").arg(status);
}

// libcurl's result codes of an exchange whose connection went away under it.
bool connectionWasLost(int transportCode)
{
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
    switch (error.kind()) {
    case HTTPTransportError::Kind::invalidRequest:
        return QStringLiteral("The address isn't a valid web address.");
    case HTTPTransportError::Kind::secretNotProtected:
        return QStringLiteral("The key would have been sent without encryption.");
    case HTTPTransportError::Kind::tooLarge:
        return QStringLiteral("The response was too large.");
    case HTTPTransportError::Kind::redirectRefused:
        return QStringLiteral("The service sent the request on to another address.");
    default:
        break;
    }
    if (error.transportCode() != 0)
        return QString::fromUtf8(curl_easy_strerror(CURLcode(error.transportCode()))) + QLatin1Char('.');
    return QStringLiteral("The connection failed.");
}

QString transportMessage(const HTTPTransportError& error)
{
    switch (error.kind()) {
    case HTTPTransportError::Kind::timedOut:
        return QStringLiteral("The service took too long to respond. Try again.");
    case HTTPTransportError::Kind::cannotConnect:
        return QStringLiteral("Couldn't reach the configured server. Check its address and whether it's running.");
    case HTTPTransportError::Kind::tls:
        return QStringLiteral("Quillbrae couldn't establish a secure connection to the service.");
    default:
        break;
    }
    if (connectionWasLost(error.transportCode()))
        return QStringLiteral("Couldn't reach the service — check your connection.");
    return QStringLiteral("Couldn't reach the service — ") + transportDescription(error);
}

} // namespace

ResolutionPipeline::ResolutionPipeline(StoreContext& context, std::vector<Stage> stages)
    : context_(context), stages_(std::move(stages))
{
}

ResolutionPipeline ResolutionPipeline::standard(StoreContext& context, const AppSettings& settings, Stage modelStage)
{
    return ResolutionPipeline(
        context,
        {onDeviceStage(
             context, [] { return FoundationModelGate::status(); }, OnDeviceResolver::extractor(nullptr)),
         catalogStage(context, settings, CatalogClients::standard()), std::move(modelStage)});
}

ResolutionPipeline::Stage ResolutionPipeline::onDeviceStage(StoreContext& context,
                                                            std::function<FoundationModelGate::Status()> status,
                                                            OnDeviceResolver::Extractor extractor)
{
    return {QStringLiteral("on-device"), QStringLiteral("On this computer"),
            [status] { return onDeviceReason(status()); },
            [&context, status, extractor](std::shared_ptr<BatchEntity> batch, std::stop_token stopToken) {
                return resolveOnDevice(context, status, extractor, std::move(batch), std::move(stopToken));
            }};
}

ResolutionPipeline::Stage ResolutionPipeline::catalogStage(StoreContext& context, const AppSettings& settings,
                                                           CatalogClients catalogs)
{
    return {QStringLiteral("catalogs"), QStringLiteral("Scholarly catalogs"),
            [&settings]() -> std::optional<QString> {
                if (!settings.allowOnlineLookups())
                    return offlineReason;
                return std::nullopt;
            },
            [&context, catalogs](std::shared_ptr<BatchEntity> batch, std::stop_token stopToken) {
                return enrichFromCatalogs(context, catalogs, std::move(batch), std::move(stopToken));
            }};
}

ResolutionPipeline::Stage ResolutionPipeline::resolverStage(const AppSettings& settings)
{
    return {QStringLiteral("resolver"), QStringLiteral("Model resolver"),
            [&settings]() -> std::optional<QString> {
                if (!settings.allowOnlineLookups())
                    return offlineReason;
                return QStringLiteral("Choose a local, direct, or hosted provider in Settings");
            },
            resolveNothing};
}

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

QCoro::Task<std::vector<ResolutionPipeline::StageOutcome>> ResolutionPipeline::run(std::shared_ptr<BatchEntity> batch,
                                                                                   std::stop_token stopToken) const
{
    const QUuid batchID = batch->id();
    std::vector<StageOutcome> outcomes;
    for (const Stage& stage : stages_) {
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
            throw CancellationError();
        } catch (const std::exception& error) {
            // One stage's failure is shown, and the stages after it still get their turn.
            outcomes.push_back(
                {stage.id, stage.name, Status::failed(stage.name + QStringLiteral(": ") + message(error)), 0});
        }
        batch = currentBatch(context_, batchID);
        if (!batch)
            co_return outcomes;
    }
    co_return outcomes;
}

std::vector<ResolutionPipeline::StageOutcome>
ResolutionPipeline::failedOutcomes(const std::vector<StageOutcome>& outcomes)
{
    std::vector<StageOutcome> failed;
    std::ranges::copy_if(outcomes, std::back_inserter(failed),
                         [](const StageOutcome& outcome) { return outcome.status.kind == Status::Kind::failed; });
    return failed;
}

QString ResolutionPipeline::message(const std::exception& error)
{
    if (const auto* client = dynamic_cast<const AcademicClientError*>(&error)) {
        switch (client->kind()) {
        case AcademicClientError::Kind::notFound:
            return kNotFoundMessage;
        case AcademicClientError::Kind::parseFailed:
            return QStringLiteral("The service returned a response Quillbrae couldn't read.");
        case AcademicClientError::Kind::httpStatus:
            return httpStatusMessage(client->statusCode().value_or(0));
        }
    }
    if (const auto* transport = dynamic_cast<const HTTPTransportError*>(&error))
        return transportMessage(*transport);
    return localizedDescription(error);
}

} // namespace quillbrae
