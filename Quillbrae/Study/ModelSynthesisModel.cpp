/*
 * Backs a synthesis panel for one project. It follows the evidence selection, the question and the
 * provider settings, and builds a PreparedSynthesis for the user to confirm. A confirmed request
 * runs as a detached coroutine that stores a pending run, dispatches it through
 * ModelSynthesisDispatcher and records its ending. Availability is tracked by a fingerprint of
 * provider, model, URL and key flag; a change clears the pending confirmation and shows a message.
 * Key checks and reads run off the main thread. History comes from a live store query when change
 * notifications are given, otherwise from a direct fetch.
 */
#include "Study/ModelSynthesisModel.h"

#include "Foundation/APIKeyStore.h"
#include "Foundation/APIKeyStoreNotifier.h"
#include "Foundation/AppSettings.h"
#include "Foundation/OffMainThread.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"
#include "Study/ModelSynthesisDispatchError.h"
#include "Study/ModelSynthesisDispatcher.h"
#include "Study/StudyFailureDescription.h"
#include "Study/StudyWorkflowController.h"
#include "Study/StudyWorkflowError.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Synthesis/OpenAICompatibleSynthesisClient.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <ranges>
#include <set>

namespace quillbrae {
namespace {

std::vector<SynthesisEvidence> decodeEvidence(const QByteArray& bytes)
{
    // Parses with duplicate keys rejected and decodes each item with a reader labelled by its
    // index, such as "[2]".
    const nlohmann::json value = parseJSONWithUniqueKeys(std::string_view(bytes.constData(), bytes.size()));
    if (!value.is_array())
        throw JSONReadError(JSONReadError::Kind::typeMismatch, "");
    std::vector<SynthesisEvidence> evidence;
    for (std::size_t index = 0; index < value.size(); ++index)
        evidence.push_back(SynthesisEvidence::fromJSON(JSONReader(value[index], "[" + std::to_string(index) + "]")));
    return evidence;
}

std::optional<std::vector<SynthesisEvidence>> storedEvidence(const SynthesisRunEntity& run)
{
    // Any parse or decode failure becomes nullopt, so callers treat damaged evidence as absent.
    try {
        return decodeEvidence(run.evidenceData());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool defaultHasStoredKey(const QString& providerRawValue)
{
    const std::optional<APIKeyStore> store = APIKeyStore::forProvider(providerRawValue);
    // An unknown provider has no store and counts as having no key.
    return store && store->hasStoredKey();
}

QString defaultReadKey(const QString& providerName)
{
    // Any provider name other than "OpenAI" reads the OpenAI-compatible store.
    const APIKeyStore& store =
        providerName == QStringLiteral("OpenAI") ? APIKeyStore::openAI() : APIKeyStore::openAICompatible();
    // A missing key reads as an empty string, which dispatch refuses for a hosted endpoint.
    return store.read().value_or(QString());
}

SynthesisOutboundDisclosure disclosureFor(const EvidenceSynthesisRequest& request,
                                          const ModelSynthesisModel::ProviderConfiguration& configuration)
{
    // The URL is passed fully encoded, the same form dispatchRun uses when it builds the client.
    return OpenAICompatibleSynthesisClient::disclosure(
        request, configuration.providerName.toStdString(), configuration.model.toStdString(),
        configuration.baseURL.toString(QUrl::FullyEncoded).toStdString(), !configuration.isLocal);
}

} // namespace

QString ModelSynthesisModel::defaultQuestion()
{
    return tr("What findings, methods, gaps, and uncertainties are supported by this evidence?");
}

QString ModelSynthesisModel::availabilityChangedMessage()
{
    return tr("Provider, model, destination, or key availability changed. Review the request again.");
}

ModelSynthesisModel::ModelSynthesisModel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                         StudyWorkflowController& workflow, StoreContext& context, Services services,
                                         QObject* parent)
    : QObject(parent), project_(std::move(project)), settings_(settings), workflow_(workflow), context_(context),
      services_(std::move(services))
{
    // Each missing service is filled with its default, so a caller can inject any of them and
    // leave the rest.
    if (!services_.hasStoredKey)
        services_.hasStoredKey = defaultHasStoredKey;
    if (!services_.readKey)
        services_.readKey = defaultReadKey;
    if (!services_.sweep)
        services_.sweep = ModelSynthesisDispatcher::markInterruptedRunsOncePerProcess;

    // A new selection makes any confirmed preparation stale.
    connect(&workflow_, &StudyWorkflowController::selectionChanged, this, [this] {
        setPendingConfirmation(std::nullopt);
        changed();
    });
    // A provider switch needs a new key check; availability is compared again now and once more
    // when that check answers.
    connect(&settings_, &AppSettings::directProviderRawValueChanged, this, [this] {
        refreshKeyFlag();
        checkAvailability();
        changed();
    });
    for (auto signal : {&AppSettings::directModelOpenAIChanged, &AppSettings::directModelCompatibleChanged,
                        &AppSettings::directCompatibleBaseURLChanged}) {
        // A model or base URL change keeps the key flag but may change availability.
        connect(&settings_, signal, this, [this] {
            checkAvailability();
            changed();
        });
    }
    // A key change runs the check again, and finishKeyCheck then compares availability.
    connect(&APIKeyStoreNotifier::shared(), &APIKeyStoreNotifier::apiKeyStoreDidChange, this,
            &ModelSynthesisModel::refreshKeyFlag);
    if (services_.changes) {
        runs_ = std::make_unique<LiveStoreQuery<SynthesisRunEntity>>(
            context_, *services_.changes, [](const SynthesisRunEntity& left, const SynthesisRunEntity& right) {
                // Newest first by createdAt.
                return left.createdAt() > right.createdAt();
            });
        connect(runs_.get(), &LiveStoreQueryBase::changed, this, [this] {
            // A fresh read includes the runs stored since the last one, so the interim list is
            // dropped to avoid showing them twice.
            storedSinceFetch_.clear();
            emit historyChanged();
        });
        // A history that cannot be read again shows the runs read last.
        runs_->startInSlices();
    }
}

ModelSynthesisModel::~ModelSynthesisModel()
{
    // Only asks a running task to stop. The task holds a QPointer and skips the model once the
    // model is gone.
    cancelSynthesis();
}

void ModelSynthesisModel::changed()
{
    // Both signals go out because the history's retry reasons depend on the question, the
    // selection and the provider.
    emit stateChanged();
    emit historyChanged();
}

// -- State --

void ModelSynthesisModel::setQuestion(const QString& question)
{
    if (question == question_)
        return;
    question_ = question;
    // A changed question invalidates a confirmed preparation.
    setPendingConfirmation(std::nullopt);
    changed();
}

bool ModelSynthesisModel::canReview() const
{
    // Requires a selection, a question that is not blank and no run in progress.
    return workflow_.selection().has_value() && !question_.trimmed().isEmpty() && !task_;
}

void ModelSynthesisModel::setPendingConfirmation(std::optional<PreparedSynthesis> prepared)
{
    // Clearing an already empty confirmation emits nothing; setting one always emits.
    if (!prepared && !pendingConfirmation_)
        return;
    pendingConfirmation_ = std::move(prepared);
    emit pendingConfirmationChanged();
    emit stateChanged();
}

void ModelSynthesisModel::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit stateChanged();
}

void ModelSynthesisModel::setSelectedSource(std::optional<SynthesisEvidence> source)
{
    if (source == selectedSource_)
        return;
    selectedSource_ = std::move(source);
    emit selectedSourceChanged();
    emit stateChanged();
}

// -- Provider and preparation --

std::optional<ModelSynthesisModel::ProviderConfiguration>
ModelSynthesisModel::configurationFor(const AppSettings& settings, bool hasStoredKey, const QString& openAIBaseURL)
{
    // Only the raw values "openAI" and "openAICompatible" yield a configuration; any other value
    // yields none.
    const QString& provider = settings.directProviderRawValue();
    if (provider == QStringLiteral("openAI")) {
        // OpenAI is always hosted and uses the base URL from services.
        if (!ModelSynthesisDispatcher::isReady(true, false, openAIBaseURL, hasStoredKey))
            return std::nullopt;
        return ProviderConfiguration{QStringLiteral("OpenAI"), settings.directModelOpenAI(), QUrl(openAIBaseURL),
                                     false};
    }
    if (provider == QStringLiteral("openAICompatible")) {
        const QString& text = settings.directCompatibleBaseURL();
        const QUrl url(text, QUrl::StrictMode);
        // StrictMode with isValid rejects malformed text; an empty string is checked separately.
        if (text.isEmpty() || !url.isValid())
            return std::nullopt;
        // A missing model or a missing host, as with a relative URL, means not configured.
        if (settings.directModelCompatible().isEmpty() || url.host().isEmpty())
            return std::nullopt;
        // Local or hosted is decided from the host alone. isReady then checks that the endpoint
        // accepts that choice and, for a hosted one, that a key is stored.
        const bool isLocal = OpenAICompatibleSynthesisClient::isLocalHost(url.host().toStdString());
        if (!ModelSynthesisDispatcher::isReady(true, isLocal, url.toString(QUrl::FullyEncoded), hasStoredKey))
            return std::nullopt;
        return ProviderConfiguration{QStringLiteral("OpenAI-compatible"), settings.directModelCompatible(), url,
                                     isLocal};
    }
    return std::nullopt;
}

std::optional<ModelSynthesisModel::ProviderConfiguration> ModelSynthesisModel::providerConfiguration() const
{
    return configurationFor(settings_, hasStoredProviderKey_, services_.openAIBaseURL);
}

QString ModelSynthesisModel::availabilityFingerprint() const
{
    const auto configuration = providerConfiguration();
    if (!configuration)
        return QStringLiteral("unavailable");
    // Any field change, or the key flag flipping, changes the string. For example,
    // "OpenAI|gpt-a|<URL>|true" becomes "...|false" when the key is removed.
    return configuration->providerName + '|' + configuration->model + '|'
        + configuration->baseURL.toString(QUrl::FullyEncoded) + '|'
        + (hasStoredProviderKey_ ? QStringLiteral("true") : QStringLiteral("false"));
}

QString ModelSynthesisModel::scopeHash(const std::vector<SynthesisEvidence>& evidence)
{
    // Builds id|text lines, in order, joined by newlines, then takes the SHA-256 hex. Two items
    // give "e1|A\ne2|B". Page and title do not count.
    std::string input;
    for (std::size_t index = 0; index < evidence.size(); ++index) {
        if (index > 0)
            input += '\n';
        input += evidence[index].id + '|' + evidence[index].text;
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Sha256).toHex());
}

ModelSynthesisModel::PreparedSynthesis ModelSynthesisModel::buildPreparation(const ProviderConfiguration& configuration,
                                                                             EvidenceSynthesisRequest request,
                                                                             std::optional<QUuid> retryOfID) const
{
    SynthesisOutboundDisclosure disclosure = disclosureFor(request, configuration);
    // Every build gets a fresh ID; retryOfID is set only by prepareRetry.
    return PreparedSynthesis{QUuid::createUuid(), configuration, std::move(request), std::move(disclosure), retryOfID};
}

QString ModelSynthesisModel::documentTitle(const QUuid& documentID) const
{
    try {
        // acceptedDocuments may throw. A failure, like a missing match, yields the fallback title.
        for (const auto& document : acceptedDocuments(*project_, context_)) {
            if (document->id() == documentID)
                return document->extractedTitle().value_or(fallbackDocumentTitle);
        }
    } catch (const std::exception&) {
        // The title stays the fallback.
    }
    return fallbackDocumentTitle;
}

ModelSynthesisModel::PreparedSynthesis ModelSynthesisModel::prepare(const ProviderConfiguration& configuration) const
{
    const auto& selection = workflow_.selection();
    if (!selection)
        throw StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected);
    // The selected artifact must still exist in the store; a selection pointing at a deleted
    // artifact counts as no evidence.
    const auto artifacts = context_.fetchAll<DocumentTextArtifactEntity>();
    const auto artifact = std::ranges::find(artifacts, selection->artifactID, &DocumentTextArtifactEntity::id);
    if (artifact == artifacts.end())
        throw StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected);
    // The previews come from the workflow, capped by evidenceCharacterBudget.
    const std::vector<EvidencePreview> previews = workflow_.evidencePreviews(context_, evidenceCharacterBudget);
    const std::string title = documentTitle((*artifact)->documentID()).toStdString();

    const std::string artifactID = (*artifact)->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const std::string documentID = (*artifact)->documentID().toString(QUuid::WithoutBraces).toUpper().toStdString();
    std::vector<SynthesisEvidence> evidence;
    for (std::size_t index = 0; index < previews.size(); ++index) {
        // Each ID is the upper-case artifact UUID, the page and the position. Two previews of page
        // 3 give "<ID>-p3-0" and "<ID>-p3-1", so IDs stay unique when a page repeats.
        evidence.push_back(
            {artifactID + "-p" + std::to_string(previews[index].pageNumber) + "-" + std::to_string(index), documentID,
             title, previews[index].pageNumber, previews[index].text});
    }
    // The scope hash covers the evidence but not the question.
    EvidenceSynthesisRequest request(question_.toStdString(), purpose.toStdString(), evidence,
                                     scopeHash(evidence).toStdString(),
                                     {maximumEvidenceCount, evidenceCharacterBudget});
    return buildPreparation(configuration, std::move(request), std::nullopt);
}

std::optional<ModelSynthesisModel::PreparedSynthesis> ModelSynthesisModel::currentPreparation() const
{
    const auto configuration = providerConfiguration();
    if (!configuration)
        return std::nullopt;
    try {
        // Used only for comparisons, so a failure reads as having no current preparation.
        return prepare(*configuration);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// -- Key flag and availability --

void ModelSynthesisModel::refreshKeyFlag()
{
    // The counter rises with each request, so only the newest check's answer is applied.
    testKey(this, settings_.directProviderRawValue(), ++keyChecksAsked_);
}

QCoro::Task<> ModelSynthesisModel::testKey(QPointer<ModelSynthesisModel> model, QString providerRawValue,
                                           std::uint64_t check)
{
    // Nobody awaits this task: every outcome ends here.
    auto test = [hasStoredKey = model->services_.hasStoredKey, providerRawValue] {
        try {
            return hasStoredKey(providerRawValue);
        } catch (...) {
            return false;
        }
    };
    auto testing = offMainThread(std::move(test));
    const bool hasKey = co_await testing;
    // The QPointer is null if the model was destroyed while the check ran.
    if (model)
        model->finishKeyCheck(check, hasKey);
}

void ModelSynthesisModel::finishKeyCheck(std::uint64_t check, bool hasKey)
{
    if (check != keyChecksAsked_)
        return; // a later test was asked for; its answer counts
    hasStoredProviderKey_ = hasKey;
    if (!shownFingerprint_)
        // The first answer sets what shows from the start: a key already stored when the model is
        // first activated is no change.
        shownFingerprint_ = availabilityFingerprint();
    else
        checkAvailability();
    changed();
    emit providerKeyChecked();
}

void ModelSynthesisModel::checkAvailability()
{
    // Before the first key answer there is nothing to compare against.
    if (!shownFingerprint_)
        return;
    const QString fingerprint = availabilityFingerprint();
    if (fingerprint == *shownFingerprint_)
        return;
    // The new fingerprint becomes the shown one, so the message appears once for each change.
    shownFingerprint_ = fingerprint;
    setPendingConfirmation(std::nullopt);
    setErrorMessage(availabilityChangedMessage());
}

// -- Actions --

void ModelSynthesisModel::activate()
{
    // The key check starts first and finishes later on the main thread; the sweep is the
    // once-per-process one unless a service replaces it.
    refreshKeyFlag();
    try {
        services_.sweep(context_);
    } catch (const std::exception&) {
        // The runs stay as they are; the synthesis stays usable.
    }
    // Emitted even when the sweep failed, so the history is read again.
    emit historyChanged();
}

void ModelSynthesisModel::reviewAndRun()
{
    const auto configuration = providerConfiguration();
    // When the model is not ready, it returns without setting any message.
    if (!configuration || !canReview())
        return;
    try {
        setPendingConfirmation(prepare(*configuration));
    } catch (const std::exception& error) {
        // A failure to prepare sets a message and leaves any earlier confirmation in place.
        setErrorMessage(studyFailureDescription(error));
    }
}

void ModelSynthesisModel::dismissConfirmation()
{
    setPendingConfirmation(std::nullopt);
}

void ModelSynthesisModel::startSynthesis(const PreparedSynthesis& prepared)
{
    // Only one run at a time; starting while a run is in progress does nothing.
    if (task_)
        return;
    // The copy comes first because prepared may refer to pendingConfirmation_, which the next line
    // clears.
    const PreparedSynthesis confirmed = prepared;
    setPendingConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    const QUuid taskID = QUuid::createUuid();
    // The stop source cancels the run, and the ID lets finishTask ignore a task that is no longer
    // current.
    task_.emplace(std::stop_source(), taskID);
    changed();
    // The run ends on its own; its frame is released when it does. It reads the configuration
    // again now, from the settings of this moment.
    runSynthesis(this, confirmed, RunEnvironment{project_, settings_, context_, services_}, providerConfiguration(),
                 task_->first.get_token(), taskID);
}

std::shared_ptr<SynthesisRunEntity> ModelSynthesisModel::pendingRun(const PreparedSynthesis& prepared,
                                                                    std::shared_ptr<ResearchProject> project)
{
    // Evidence is stored as a JSON array of each item's toJSON, the form decodeEvidence reads back
    // for retries and citations.
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const SynthesisEvidence& item : prepared.request.evidence())
        items.push_back(item.toJSON());
    const QByteArray evidenceData = QByteArray::fromStdString(encodeJSON(items));
    // The run keeps the confirmed consent hash and destination, which retryReviewReason compares
    // later.
    return std::make_shared<SynthesisRunEntity>(
        std::move(project), QString::fromStdString(prepared.request.question()), prepared.configuration.providerName,
        prepared.configuration.model, QString::fromStdString(prepared.request.scopeHash()), evidenceData,
        prepared.retryOfID, QString::fromStdString(prepared.disclosure.consentHash),
        QUrl(QString::fromStdString(prepared.disclosure.destination)));
}

QCoro::Task<std::optional<QString>>
ModelSynthesisModel::dispatchRun(SynthesisRunEntity& run, PreparedSynthesis prepared, RunEnvironment environment,
                                 std::optional<ProviderConfiguration> configuration, std::stop_token stopToken)
{
    try {
        // With no configuration at run time, a local run gets localConfigurationUnavailable; a
        // hosted run gets keyRequired, which also stands for a hosted configuration that is gone.
        if (!configuration) {
            throw ModelSynthesisDispatchError(prepared.configuration.isLocal
                                                  ? ModelSynthesisDispatchError::Kind::localConfigurationUnavailable
                                                  : ModelSynthesisDispatchError::Kind::keyRequired);
        }
        SynthesisOutboundDisclosure fresh = disclosureFor(prepared.request, *configuration);
        // The disclosure is rebuilt from the settings of this moment. A different model, such as
        // gpt-b after confirming gpt-a, changes the hash, and the run is refused.
        if (fresh.consentHash != prepared.disclosure.consentHash)
            throw ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::perRunConsentRequired);
        const ModelSynthesisDispatcher dispatcher(std::make_shared<OpenAICompatibleSynthesisClient>(
            configuration->baseURL.toString(QUrl::FullyEncoded).toStdString(),
            ModelSynthesisDispatcher::responseByteLimit));
        QString key;
        // Local runs send no key.
        if (!configuration->isLocal) {
            auto read = [readKey = environment.services.readKey, name = configuration->providerName] {
                return readKey(name);
            };
            // The key is read off the main thread.
            auto reading = offMainThread(std::move(read));
            key = co_await reading;
        }
        // The rebuilt disclosure is sent with the confirmed hash as the approved one, so dispatch
        // repeats the consent check along with the hosted gates.
        auto dispatching =
            dispatcher.dispatch(std::move(fresh), QString::fromStdString(prepared.disclosure.consentHash), key,
                                configuration->isLocal, environment.settings, stopToken);
        const EvidenceSynthesisResult result = co_await dispatching;
        // If saving the success throws, the handler below records the run as failed instead.
        ModelSynthesisDispatcher::recordSuccess(run, result, environment.context);
        co_return std::nullopt;
    } catch (const std::exception& error) {
        try {
            // Recording the failure may itself fail to save; the sentence is still returned.
            ModelSynthesisDispatcher::recordFailure(run, error, environment.context);
        } catch (const std::exception&) {
            // The record keeps its ending in memory; a later save may store it.
        }
        // The sentence goes to runSynthesis for display; nullopt means success.
        co_return ModelSynthesisDispatcher::failureMessage(error);
    }
}

QCoro::Task<> ModelSynthesisModel::runSynthesis(QPointer<ModelSynthesisModel> model, PreparedSynthesis prepared,
                                                RunEnvironment environment,
                                                std::optional<ProviderConfiguration> configuration,
                                                std::stop_token stopToken, QUuid taskID)
{
    // Nobody awaits this task: every outcome ends here.
    std::optional<QString> failure;
    std::shared_ptr<SynthesisRunEntity> run;
    // The guard lives as long as this frame, so the run stays in flight until the coroutine ends.
    std::optional<ModelSynthesisDispatcher::InFlight> inFlight;
    try {
        auto created = pendingRun(prepared, environment.project);
        // Marked before it is stored, so that no sweep takes it for a run left behind.
        inFlight.emplace(created->id());
        environment.context.insert(created);
        environment.context.save();
        // run is set only after a successful save, so a failed insert or save skips dispatch.
        run = std::move(created);
        if (model) {
            // The new run is kept until the live query next reports a change, so it shows in the
            // history at once.
            if (model->runs_)
                model->storedSinceFetch_.push_back(run);
            emit model->runStored(run->id());
        }
    } catch (const std::exception& error) {
        // A store failure here comes before dispatch, so nothing was sent.
        failure = studyFailureDescription(error);
    }
    if (run) {
        auto dispatching =
            dispatchRun(*run, std::move(prepared), environment, std::move(configuration), std::move(stopToken));
        failure = co_await dispatching;
    }
    // A destroyed model gets no message and no state change.
    if (!model)
        co_return;
    if (failure)
        model->setErrorMessage(*failure);
    model->finishTask(taskID);
}

void ModelSynthesisModel::finishTask(const QUuid& taskID)
{
    // A task that is no longer current, or one already finished, changes nothing.
    if (!task_ || task_->second != taskID)
        return;
    task_.reset();
    changed();
    emit synthesisFinished();
}

void ModelSynthesisModel::cancelSynthesis()
{
    // Only requests a stop. The run still ends through runSynthesis, recorded as cancelled if the
    // provider throws CancellationError.
    if (task_)
        task_->first.request_stop();
}

void ModelSynthesisModel::prepareRetry(const SynthesisRunEntity& run)
{
    const auto configuration = providerConfiguration();
    const auto evidence = storedEvidence(run);
    // A retry needs the run's provider and model to match the current configuration and its
    // evidence to decode; otherwise the consent sentence is shown.
    if (!configuration || run.provider() != configuration->providerName || run.model() != configuration->model
        || !evidence) {
        setErrorMessage(
            ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::perRunConsentRequired).message());
        return;
    }
    try {
        // The stored question, evidence and scope hash are reused instead of the current
        // selection.
        EvidenceSynthesisRequest request(run.question().toStdString(), purpose.toStdString(), *evidence,
                                         run.scopeHash().toStdString(),
                                         {maximumEvidenceCount, evidenceCharacterBudget});
        // The old run's ID becomes the new run's retryOfID.
        setPendingConfirmation(buildPreparation(*configuration, std::move(request), run.id()));
    } catch (const std::exception& error) {
        setErrorMessage(studyFailureDescription(error));
    }
}

void ModelSynthesisModel::prepareRetry(const QUuid& runID)
{
    // Searches only this project's runs; an unknown ID does nothing.
    for (const auto& stored : projectRuns())
        if (stored->id() == runID)
            return prepareRetry(*stored);
}

std::optional<QString> ModelSynthesisModel::retryReviewReason(const SynthesisRunEntity& run) const
{
    return retryReviewReason(run, currentPreparation(), providerConfiguration());
}

std::vector<std::optional<QString>>
ModelSynthesisModel::retryReviewReasons(const std::vector<std::shared_ptr<SynthesisRunEntity>>& runs) const
{
    // The current preparation and configuration are computed once for all runs, because preparing
    // reads the store.
    const auto current = currentPreparation();
    const auto configuration = providerConfiguration();
    std::vector<std::optional<QString>> reasons;
    reasons.reserve(runs.size());
    for (const auto& run : runs)
        reasons.push_back(retryReviewReason(*run, current, configuration));
    return reasons;
}

std::optional<QString>
ModelSynthesisModel::retryReviewReason(const SynthesisRunEntity& run, const std::optional<PreparedSynthesis>& current,
                                       const std::optional<ProviderConfiguration>& configuration) const
{
    // Checks run in order: a current preparation, a configuration, the request hash, the scope
    // hash, then provider, model and destination. The first check that fails gives the reason.
    if (!current)
        return tr("Select and review the evidence again.");
    if (!configuration)
        return tr("The configured provider or key is unavailable.");
    // A run without a stored request hash never matches.
    if (!run.requestHash() || *run.requestHash() != QString::fromStdString(current->disclosure.consentHash))
        return tr("The question or selected evidence changed.");
    if (run.scopeHash() != QString::fromStdString(current->request.scopeHash()))
        return tr("The question or selected evidence changed.");
    if (run.provider() != configuration->providerName || run.model() != configuration->model || !run.destination()
        || *run.destination()
            != SynthesisRunEntity::storedDestination(QUrl(QString::fromStdString(current->disclosure.destination))))
        return tr("The provider, model, or destination changed.");
    return std::nullopt;
}

// -- Runs and results --

std::vector<std::shared_ptr<SynthesisRunEntity>> ModelSynthesisModel::projectRuns() const
{
    // A run without a project belongs to none.
    const auto ofProject = [this](const auto& run) { return run->project() && run->project()->id() == project_->id(); };
    std::vector<std::shared_ptr<SynthesisRunEntity>> runs;
    if (runs_) {
        // Stored just now, the newest first, before the runs are read again.
        std::ranges::copy_if(storedSinceFetch_ | std::views::reverse, std::back_inserter(runs), ofProject);
        std::ranges::copy_if(runs_->objects(), std::back_inserter(runs), ofProject);
        return runs;
    }
    try {
        // Without a live query the store is read on every call, and a read failure gives an empty
        // history.
        runs = context_.fetchAll<SynthesisRunEntity>();
    } catch (const std::exception&) {
        return {};
    }
    std::erase_if(runs, std::not_fn(ofProject));
    // stable_sort keeps fetch order among runs with the same createdAt.
    std::ranges::stable_sort(
        runs, [](const auto& left, const auto& right) { return left->createdAt() > right->createdAt(); });
    return runs;
}

std::vector<std::pair<QString, EvidenceSynthesisClaim>>
ModelSynthesisModel::resultSections(const EvidenceSynthesisResult& result)
{
    std::vector<std::pair<QString, EvidenceSynthesisClaim>> sections;
    // Sections follow a fixed order: claims, methods, findings, gaps, then uncertainties, and each
    // claim carries its group's label.
    const std::pair<QString, const std::vector<EvidenceSynthesisClaim>*> groups[] = {
        {tr("Claim"), &result.claims},
        {tr("Method"), &result.methods},
        {tr("Finding"), &result.findings},
        {tr("Gap"), &result.gaps},
        {tr("Uncertainty"), &result.uncertainties},
    };
    for (const auto& [label, claims] : groups)
        for (const EvidenceSynthesisClaim& claim : *claims)
            sections.emplace_back(label, claim);
    return sections;
}

std::vector<SynthesisEvidence> ModelSynthesisModel::citedEvidence(const std::vector<std::string>& evidenceIDs,
                                                                  const SynthesisRunEntity& run)
{
    std::vector<SynthesisEvidence> cited;
    const std::set<std::string> wanted(evidenceIDs.begin(), evidenceIDs.end());
    // The order follows the stored evidence, not evidenceIDs. Unknown or repeated IDs add nothing,
    // and unreadable evidence gives an empty list.
    for (SynthesisEvidence& item : storedEvidence(run).value_or(std::vector<SynthesisEvidence>()))
        if (wanted.contains(item.id))
            cited.push_back(std::move(item));
    return cited;
}

} // namespace quillbrae
