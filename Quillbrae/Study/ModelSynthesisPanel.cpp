#include "Study/ModelSynthesisPanel.h"

#include "Foundation/APIKeyStore.h"
#include "Foundation/APIKeyStoreNotifier.h"
#include "Foundation/AppSettings.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/SystemSymbol.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"
#include "Study/ModelSynthesisDispatchError.h"
#include "Study/ModelSynthesisDispatcher.h"
#include "Study/StudyFailureDescription.h"
#include "Study/StudyWorkflowController.h"
#include "Study/StudyWorkflowError.h"
#include "Study/SynthesisHistoryDelegate.h"
#include "Study/SynthesisHistoryModel.h"
#include "Study/SynthesisTones.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"
#include "Synthesis/OpenAICompatibleSynthesisClient.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <set>

namespace quillbrae {
namespace {

const QColor kRed = synthesisFailureColour();
const QColor kOrange = synthesisReviewColour();
// The history list grows with its rows up to this height, then scrolls.
constexpr int kHistoryListMaximumHeight = 320;

QLabel* textLabel(const QString& text, QWidget* parent, double scale = 1.0)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

// Caption style: smaller than the body text.
QLabel* caption(const QString& text, QWidget* parent)
{
    return textLabel(text, parent, 0.88);
}

QLabel* secondaryCaption(const QString& text, QWidget* parent)
{
    QLabel* label = caption(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

void setWeight(QWidget& widget, QFont::Weight weight)
{
    QFont font = widget.font();
    font.setWeight(weight);
    widget.setFont(font);
}

void makeSelectable(QLabel& label)
{
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString number(std::int64_t value)
{
    return QString::number(value);
}

std::int64_t characterCount(const std::string& text)
{
    return static_cast<std::int64_t>(graphemeCount(text));
}

std::vector<SynthesisEvidence> decodeEvidence(const QByteArray& bytes)
{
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
    try {
        return decodeEvidence(run.evidenceData());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool defaultHasStoredKey(const QString& providerRawValue)
{
    const std::optional<APIKeyStore> store = APIKeyStore::forProvider(providerRawValue);
    return store && store->hasStoredKey();
}

QString defaultReadKey(const QString& providerName)
{
    const APIKeyStore& store =
        providerName == QStringLiteral("OpenAI") ? APIKeyStore::openAI() : APIKeyStore::openAICompatible();
    return store.read().value_or(QString());
}

QString hostOf(const QUrl& url)
{
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("Unknown") : host;
}

} // namespace

ModelSynthesisPanel::ModelSynthesisPanel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                         StudyWorkflowController& workflow, StoreContext& context, QWidget* parent)
    : ModelSynthesisPanel(std::move(project), settings, workflow, context, Services{}, parent)
{
}

ModelSynthesisPanel::ModelSynthesisPanel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                         StudyWorkflowController& workflow, StoreContext& context, Services services,
                                         QWidget* parent)
    : QGroupBox(tr("Model synthesis"), parent), project_(std::move(project)), settings_(settings), workflow_(workflow),
      context_(context), services_(std::move(services))
{
    if (!services_.hasStoredKey)
        services_.hasStoredKey = defaultHasStoredKey;
    if (!services_.readKey)
        services_.readKey = defaultReadKey;
    if (!services_.sweep)
        services_.sweep = ModelSynthesisDispatcher::markInterruptedRunsOncePerProcess;
    setAccessibleName(title());

    auto* introduction = secondaryCaption(
        tr("Creates structured claims that must cite the selected pages. This is separate from the offline Evidence "
           "Digest."),
        this);

    questionField_ = new QPlainTextEdit(question_, this);
    questionField_->setObjectName(QStringLiteral("question"));
    questionField_->setPlaceholderText(tr("Research question"));
    questionField_->setAccessibleName(tr("Research question"));
    questionField_->setAccessibleDescription(tr("The question sent with only the reviewed evidence shown below"));
    questionField_->setToolTip(questionField_->accessibleDescription());
    questionField_->setTabChangesFocus(true);
    auto fitQuestion = [this] {
        // Grows from 2 to 5 lines with its text.
        const QFontMetrics metrics(questionField_->font());
        const int lines = std::clamp(static_cast<int>(questionField_->document()->size().height()), 2, 5);
        const int frame =
            2 * questionField_->frameWidth() + static_cast<int>(questionField_->document()->documentMargin()) * 2;
        questionField_->setFixedHeight(lines * metrics.lineSpacing() + frame);
    };
    connect(questionField_, &QPlainTextEdit::textChanged, this, [this, fitQuestion] {
        fitQuestion();
        setQuestion(questionField_->toPlainText());
    });
    fitQuestion();

    providerRow_ = new QWidget(this);
    providerSymbol_ = new QLabel(providerRow_);
    providerLabel_ = caption(QString(), providerRow_);
    providerLabel_->setObjectName(QStringLiteral("provider"));
    auto* providerLayout = new QHBoxLayout(providerRow_);
    providerLayout->setContentsMargins(0, 0, 0, 0);
    providerLayout->setSpacing(4);
    providerLayout->addWidget(providerSymbol_, 0, Qt::AlignVCenter);
    providerLayout->addWidget(providerLabel_, 1, Qt::AlignVCenter);

    actionRow_ = new QWidget(this);
    reviewButton_ = new QPushButton(tr("Review and Run"), actionRow_);
    reviewButton_->setObjectName(QStringLiteral("reviewAndRun"));
    connect(reviewButton_, &QPushButton::clicked, this, &ModelSynthesisPanel::reviewAndRun);
    cancelButton_ = new QPushButton(tr("Cancel"), actionRow_);
    cancelButton_->setObjectName(QStringLiteral("cancelSynthesis"));
    setColour(*cancelButton_, kRed);
    cancelButton_->setAccessibleDescription(tr("Stops the model synthesis in progress"));
    connect(cancelButton_, &QPushButton::clicked, this, &ModelSynthesisPanel::cancelSynthesis);
    progress_ = new QProgressBar(actionRow_);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(80);
    progress_->setAccessibleName(tr("Model synthesis in progress"));
    auto* actionLayout = new QHBoxLayout(actionRow_);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->addWidget(reviewButton_);
    actionLayout->addWidget(cancelButton_);
    actionLayout->addWidget(progress_);
    actionLayout->addStretch(1);

    unavailableLabel_ = secondaryCaption(tr("Choose a supported provider in Settings and, for hosted use, save its API "
                                            "key to enable model synthesis."),
                                         this);
    unavailableLabel_->setObjectName(QStringLiteral("unavailable"));

    errorRow_ = new QWidget(this);
    errorLabel_ = caption(QString(), errorRow_);
    errorLabel_->setObjectName(QStringLiteral("error"));
    setColour(*errorLabel_, kRed);
    auto* errorLayout = new QHBoxLayout(errorRow_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(4);
    errorLayout->addWidget(symbolLabel(SystemSymbol::exclamationmarkTriangle, kRed, errorLabel_->font(), errorRow_), 0,
                           Qt::AlignTop);
    errorLayout->addWidget(errorLabel_, 1);

    history_ = new QWidget(this);
    historyToggle_ = new QToolButton(history_);
    historyToggle_->setObjectName(QStringLiteral("history"));
    historyToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    historyToggle_->setArrowType(Qt::RightArrow);
    historyToggle_->setCheckable(true);
    historyToggle_->setAutoRaise(true);
    historyContent_ = new QWidget(history_);
    historyContent_->setVisible(false);
    auto* historyColumn = new QVBoxLayout(historyContent_);
    historyColumn->setContentsMargins(12, 0, 0, 0);
    historyColumn->setSpacing(8);
    historyModel_ = new SynthesisHistoryModel(this);
    historyList_ = new QListView(historyContent_);
    historyList_->setObjectName(QStringLiteral("historyList"));
    historyList_->setAccessibleName(tr("Synthesis history"));
    historyList_->setModel(historyModel_);
    historyList_->setItemDelegate(new SynthesisHistoryDelegate(historyList_));
    historyList_->setSelectionMode(QAbstractItemView::SingleSelection);
    historyList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    historyList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    historyList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyColumn->addWidget(historyList_);
    // The run chosen in the list, with what only it needs: its result with links to the excerpts
    // it cites, its whole error, and its retry.
    historyDetail_ = new QWidget(historyContent_);
    historyDetail_->setObjectName(QStringLiteral("runDetail"));
    historyDetailRows_ = new QVBoxLayout(historyDetail_);
    historyDetailRows_->setContentsMargins(0, 0, 0, 0);
    historyDetailRows_->setSpacing(6);
    historyColumn->addWidget(historyDetail_);
    connect(historyList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    selectedRunID_ = current.data(SynthesisHistoryModel::runIDRole).toUuid();
                showRunDetail();
            });
    connect(historyToggle_, &QToolButton::toggled, this, [this](bool expanded) {
        historyToggle_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        historyContent_->setVisible(expanded);
    });
    auto* historyLayout = new QVBoxLayout(history_);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(4);
    historyLayout->addWidget(historyToggle_, 0, Qt::AlignLeft);
    historyLayout->addWidget(historyContent_);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(introduction);
    column->addWidget(questionField_);
    column->addWidget(providerRow_);
    column->addWidget(actionRow_);
    column->addWidget(unavailableLabel_);
    column->addWidget(errorRow_);
    column->addWidget(history_);
    column->addStretch(1);

    connect(&workflow_, &StudyWorkflowController::selectionChanged, this, [this] {
        setPendingConfirmation(std::nullopt);
        showState();
        showHistory();
    });
    connect(&settings_, &AppSettings::directProviderRawValueChanged, this, [this] {
        refreshKeyFlag();
        checkAvailability();
        showState();
        showHistory();
    });
    for (auto signal : {&AppSettings::directModelOpenAIChanged, &AppSettings::directModelCompatibleChanged,
                        &AppSettings::directCompatibleBaseURLChanged}) {
        connect(&settings_, signal, this, [this] {
            checkAvailability();
            showState();
            showHistory();
        });
    }
    connect(&APIKeyStoreNotifier::shared(), &APIKeyStoreNotifier::apiKeyStoreDidChange, this,
            &ModelSynthesisPanel::refreshKeyFlag);
    if (services_.changes) {
        connect(services_.changes, &StoreChangeNotifier::entitiesChanged, this, [this](const QString& name) {
            if (name.toStdString() == SynthesisRunEntity::mapping().name)
                showHistory();
        });
    }
    showState();
    showHistory();
}

ModelSynthesisPanel::~ModelSynthesisPanel()
{
    cancelSynthesis();
    closeConsentSheet();
    if (excerptSheet_)
        delete excerptSheet_.data();
}

// -- State --

void ModelSynthesisPanel::setQuestion(const QString& question)
{
    if (question == question_)
        return;
    question_ = question;
    if (questionField_->toPlainText() != question)
        questionField_->setPlainText(question);
    setPendingConfirmation(std::nullopt);
    showState();
    showHistory();
}

void ModelSynthesisPanel::setPendingConfirmation(std::optional<PreparedSynthesis> prepared)
{
    if (!prepared && !pendingConfirmation_)
        return;
    pendingConfirmation_ = std::move(prepared);
    if (pendingConfirmation_)
        openConsentSheet();
    else
        closeConsentSheet();
    emit stateChanged();
}

void ModelSynthesisPanel::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    showState();
}

void ModelSynthesisPanel::setSelectedSource(std::optional<SynthesisEvidence> source)
{
    if (source == selectedSource_)
        return;
    selectedSource_ = std::move(source);
    openExcerptSheet();
    emit stateChanged();
}

// -- Provider and preparation --

std::optional<ModelSynthesisPanel::ProviderConfiguration>
ModelSynthesisPanel::configurationFor(const AppSettings& settings, bool hasStoredKey, const QString& openAIBaseURL)
{
    const QString& provider = settings.directProviderRawValue();
    if (provider == QStringLiteral("openAI")) {
        if (!ModelSynthesisDispatcher::isReady(true, false, openAIBaseURL, hasStoredKey))
            return std::nullopt;
        return ProviderConfiguration{QStringLiteral("OpenAI"), settings.directModelOpenAI(), QUrl(openAIBaseURL),
                                     false};
    }
    if (provider == QStringLiteral("openAICompatible")) {
        const QString& text = settings.directCompatibleBaseURL();
        const QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid())
            return std::nullopt;
        if (settings.directModelCompatible().isEmpty() || url.host().isEmpty())
            return std::nullopt;
        const bool isLocal = OpenAICompatibleSynthesisClient::isLocalHost(url.host().toStdString());
        if (!ModelSynthesisDispatcher::isReady(true, isLocal, url.toString(QUrl::FullyEncoded), hasStoredKey))
            return std::nullopt;
        return ProviderConfiguration{QStringLiteral("OpenAI-compatible"), settings.directModelCompatible(), url,
                                     isLocal};
    }
    return std::nullopt;
}

std::optional<ModelSynthesisPanel::ProviderConfiguration> ModelSynthesisPanel::providerConfiguration() const
{
    return configurationFor(settings_, hasStoredProviderKey_, services_.openAIBaseURL);
}

QString ModelSynthesisPanel::availabilityFingerprint() const
{
    const auto configuration = providerConfiguration();
    if (!configuration)
        return QStringLiteral("unavailable");
    return configuration->providerName + '|' + configuration->model + '|'
        + configuration->baseURL.toString(QUrl::FullyEncoded) + '|'
        + (hasStoredProviderKey_ ? QStringLiteral("true") : QStringLiteral("false"));
}

QString ModelSynthesisPanel::scopeHash(const std::vector<SynthesisEvidence>& evidence)
{
    std::string input;
    for (std::size_t index = 0; index < evidence.size(); ++index) {
        if (index > 0)
            input += '\n';
        input += evidence[index].id + '|' + evidence[index].text;
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Sha256).toHex());
}

ModelSynthesisPanel::PreparedSynthesis ModelSynthesisPanel::buildPreparation(const ProviderConfiguration& configuration,
                                                                             EvidenceSynthesisRequest request,
                                                                             std::optional<QUuid> retryOfID) const
{
    SynthesisOutboundDisclosure disclosure = OpenAICompatibleSynthesisClient::disclosure(
        request, configuration.providerName.toStdString(), configuration.model.toStdString(),
        configuration.baseURL.toString(QUrl::FullyEncoded).toStdString(), !configuration.isLocal);
    return PreparedSynthesis{QUuid::createUuid(), configuration, std::move(request), std::move(disclosure), retryOfID};
}

ModelSynthesisPanel::PreparedSynthesis ModelSynthesisPanel::prepare(const ProviderConfiguration& configuration) const
{
    const auto& selection = workflow_.selection();
    if (!selection)
        throw StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected);
    const auto artifacts = context_.fetchAll<DocumentTextArtifactEntity>();
    const auto artifact = std::ranges::find(artifacts, selection->artifactID, &DocumentTextArtifactEntity::id);
    if (artifact == artifacts.end())
        throw StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected);
    const std::vector<EvidencePreview> previews = workflow_.evidencePreviews(context_, evidenceCharacterBudget);

    QString title = fallbackDocumentTitle;
    try {
        for (const auto& document : acceptedDocuments(*project_, context_)) {
            if (document->id() == (*artifact)->documentID()) {
                if (document->extractedTitle())
                    title = *document->extractedTitle();
                break;
            }
        }
    } catch (const std::exception&) {
        // The title stays the fallback.
    }

    const std::string artifactID = (*artifact)->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const std::string documentID = (*artifact)->documentID().toString(QUuid::WithoutBraces).toUpper().toStdString();
    std::vector<SynthesisEvidence> evidence;
    for (std::size_t index = 0; index < previews.size(); ++index) {
        evidence.push_back(
            {artifactID + "-p" + std::to_string(previews[index].pageNumber) + "-" + std::to_string(index), documentID,
             title.toStdString(), previews[index].pageNumber, previews[index].text});
    }
    EvidenceSynthesisRequest request(question_.toStdString(), purpose.toStdString(), evidence,
                                     scopeHash(evidence).toStdString(),
                                     {maximumEvidenceCount, evidenceCharacterBudget});
    return buildPreparation(configuration, std::move(request), std::nullopt);
}

std::optional<ModelSynthesisPanel::PreparedSynthesis> ModelSynthesisPanel::currentPreparation() const
{
    const auto configuration = providerConfiguration();
    if (!configuration)
        return std::nullopt;
    try {
        return prepare(*configuration);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// -- Key flag and availability --

void ModelSynthesisPanel::refreshKeyFlag()
{
    testKey(this, settings_.directProviderRawValue(), ++keyChecksAsked_);
}

QCoro::Task<> ModelSynthesisPanel::testKey(QPointer<ModelSynthesisPanel> panel, QString providerRawValue,
                                           std::uint64_t check)
{
    // Nobody awaits this task: every outcome ends here.
    auto test = [hasStoredKey = panel->services_.hasStoredKey, providerRawValue] {
        try {
            return hasStoredKey(providerRawValue);
        } catch (...) {
            return false;
        }
    };
    auto testing = offMainThread(std::move(test));
    const bool hasKey = co_await testing;
    if (panel)
        panel->finishKeyCheck(check, hasKey);
}

void ModelSynthesisPanel::finishKeyCheck(std::uint64_t check, bool hasKey)
{
    if (check != keyChecksAsked_)
        return; // a later test was asked for; its answer counts
    hasStoredProviderKey_ = hasKey;
    if (!shownFingerprint_)
        // The first answer sets what the panel shows from the start: a key already stored when the
        // panel opens is no change.
        shownFingerprint_ = availabilityFingerprint();
    else
        checkAvailability();
    showState();
    showHistory();
    emit providerKeyChecked();
}

void ModelSynthesisPanel::checkAvailability()
{
    if (!shownFingerprint_)
        return;
    const QString fingerprint = availabilityFingerprint();
    if (fingerprint == *shownFingerprint_)
        return;
    shownFingerprint_ = fingerprint;
    setPendingConfirmation(std::nullopt);
    setErrorMessage(availabilityChangedMessage);
}

// -- Actions --

void ModelSynthesisPanel::reviewAndRun()
{
    const auto configuration = providerConfiguration();
    if (!configuration || !reviewButton_->isEnabled())
        return;
    try {
        setPendingConfirmation(prepare(*configuration));
    } catch (const std::exception& error) {
        setErrorMessage(studyFailureDescription(error));
    }
}

void ModelSynthesisPanel::dismissConfirmation()
{
    setPendingConfirmation(std::nullopt);
}

void ModelSynthesisPanel::startSynthesis(const PreparedSynthesis& prepared)
{
    if (task_)
        return;
    const PreparedSynthesis confirmed = prepared;
    setPendingConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    const QUuid taskID = QUuid::createUuid();
    task_.emplace(std::stop_source(), taskID);
    showState();
    showHistory();
    // The run ends on its own; its frame is released when it does. It reads the configuration
    // again now, from the settings of this moment.
    runSynthesis(this, confirmed, RunEnvironment{project_, settings_, context_, services_}, providerConfiguration(),
                 task_->first.get_token(), taskID);
}

QCoro::Task<> ModelSynthesisPanel::runSynthesis(QPointer<ModelSynthesisPanel> panel, PreparedSynthesis prepared,
                                                RunEnvironment environment,
                                                std::optional<ProviderConfiguration> configuration,
                                                std::stop_token stopToken, QUuid taskID)
{
    // Nobody awaits this task: every outcome ends here.
    std::optional<QString> failure;
    std::shared_ptr<SynthesisRunEntity> run;
    std::optional<ModelSynthesisDispatcher::InFlight> inFlight;
    try {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const SynthesisEvidence& item : prepared.request.evidence())
            items.push_back(item.toJSON());
        const QByteArray evidenceData = QByteArray::fromStdString(encodeJSON(items));
        auto created = std::make_shared<SynthesisRunEntity>(
            environment.project, QString::fromStdString(prepared.request.question()),
            prepared.configuration.providerName, prepared.configuration.model,
            QString::fromStdString(prepared.request.scopeHash()), evidenceData, prepared.retryOfID,
            QString::fromStdString(prepared.disclosure.consentHash),
            QUrl(QString::fromStdString(prepared.disclosure.destination)));
        inFlight.emplace(created->id());
        environment.context.insert(created);
        environment.context.save();
        run = std::move(created);
        // The history shows the run being made.
        if (panel) {
            panel->selectedRunID_ = run->id();
            panel->showHistory();
        }
    } catch (const std::exception& error) {
        failure = studyFailureDescription(error);
    }

    if (run) {
        try {
            if (!configuration) {
                throw ModelSynthesisDispatchError(prepared.configuration.isLocal
                                                      ? ModelSynthesisDispatchError::Kind::localConfigurationUnavailable
                                                      : ModelSynthesisDispatchError::Kind::keyRequired);
            }
            const std::string baseURL = configuration->baseURL.toString(QUrl::FullyEncoded).toStdString();
            SynthesisOutboundDisclosure fresh = OpenAICompatibleSynthesisClient::disclosure(
                prepared.request, configuration->providerName.toStdString(), configuration->model.toStdString(),
                baseURL, !configuration->isLocal);
            if (fresh.consentHash != prepared.disclosure.consentHash)
                throw ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::perRunConsentRequired);
            const ModelSynthesisDispatcher dispatcher(std::make_shared<OpenAICompatibleSynthesisClient>(
                baseURL, ModelSynthesisDispatcher::responseByteLimit));
            QString key;
            if (!configuration->isLocal) {
                auto read = [readKey = environment.services.readKey, name = configuration->providerName] {
                    return readKey(name);
                };
                auto reading = offMainThread(std::move(read));
                key = co_await reading;
            }
            auto dispatching =
                dispatcher.dispatch(std::move(fresh), QString::fromStdString(prepared.disclosure.consentHash), key,
                                    configuration->isLocal, environment.settings, stopToken);
            const EvidenceSynthesisResult result = co_await dispatching;
            ModelSynthesisDispatcher::recordSuccess(*run, result, environment.context);
        } catch (const std::exception& error) {
            try {
                ModelSynthesisDispatcher::recordFailure(*run, error, environment.context);
            } catch (const std::exception&) {
                // The record keeps its ending in memory; a later save may store it.
            }
            failure = ModelSynthesisDispatcher::failureMessage(error);
        }
    }

    if (!panel)
        co_return;
    if (failure)
        panel->setErrorMessage(*failure);
    panel->finishTask(taskID);
}

void ModelSynthesisPanel::finishTask(const QUuid& taskID)
{
    if (!task_ || task_->second != taskID)
        return;
    task_.reset();
    showState();
    showHistory();
    emit synthesisFinished();
}

void ModelSynthesisPanel::cancelSynthesis()
{
    if (task_)
        task_->first.request_stop();
}

void ModelSynthesisPanel::prepareRetry(const SynthesisRunEntity& run)
{
    const auto configuration = providerConfiguration();
    const auto evidence = storedEvidence(run);
    if (!configuration || run.provider() != configuration->providerName || run.model() != configuration->model
        || !evidence) {
        setErrorMessage(
            ModelSynthesisDispatchError(ModelSynthesisDispatchError::Kind::perRunConsentRequired).message());
        return;
    }
    try {
        EvidenceSynthesisRequest request(run.question().toStdString(), purpose.toStdString(), *evidence,
                                         run.scopeHash().toStdString(),
                                         {maximumEvidenceCount, evidenceCharacterBudget});
        setPendingConfirmation(buildPreparation(*configuration, std::move(request), run.id()));
    } catch (const std::exception& error) {
        setErrorMessage(studyFailureDescription(error));
    }
}

std::optional<QString> ModelSynthesisPanel::retryReviewReason(const SynthesisRunEntity& run) const
{
    return retryReviewReason(run, currentPreparation(), providerConfiguration());
}

std::optional<QString>
ModelSynthesisPanel::retryReviewReason(const SynthesisRunEntity& run, const std::optional<PreparedSynthesis>& current,
                                       const std::optional<ProviderConfiguration>& configuration) const
{
    if (!current)
        return tr("Select and review the evidence again.");
    if (!configuration)
        return tr("The configured provider or key is unavailable.");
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

std::vector<std::shared_ptr<SynthesisRunEntity>> ModelSynthesisPanel::projectRuns() const
{
    std::vector<std::shared_ptr<SynthesisRunEntity>> runs;
    try {
        runs = context_.fetchAll<SynthesisRunEntity>();
    } catch (const std::exception&) {
        return {};
    }
    std::erase_if(runs, [this](const auto& run) { return !run->project() || run->project()->id() != project_->id(); });
    std::ranges::stable_sort(
        runs, [](const auto& left, const auto& right) { return left->createdAt() > right->createdAt(); });
    return runs;
}

std::vector<std::pair<QString, EvidenceSynthesisClaim>>
ModelSynthesisPanel::resultSections(const EvidenceSynthesisResult& result)
{
    std::vector<std::pair<QString, EvidenceSynthesisClaim>> sections;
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

std::vector<SynthesisEvidence> ModelSynthesisPanel::citedEvidence(const std::vector<std::string>& evidenceIDs,
                                                                  const SynthesisRunEntity& run)
{
    std::vector<SynthesisEvidence> cited;
    const std::set<std::string> wanted(evidenceIDs.begin(), evidenceIDs.end());
    for (SynthesisEvidence& item : storedEvidence(run).value_or(std::vector<SynthesisEvidence>()))
        if (wanted.contains(item.id))
            cited.push_back(std::move(item));
    return cited;
}

// -- The view --

void ModelSynthesisPanel::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    if (event->spontaneous())
        return;
    refreshKeyFlag();
    try {
        services_.sweep(context_);
    } catch (const std::exception&) {
        // The runs stay as they are; the panel stays usable.
    }
    showHistory();
}

void ModelSynthesisPanel::hideEvent(QHideEvent* event)
{
    QGroupBox::hideEvent(event);
    if (!event->spontaneous())
        cancelSynthesis();
}

void ModelSynthesisPanel::showState()
{
    const auto configuration = providerConfiguration();
    providerRow_->setVisible(configuration.has_value());
    actionRow_->setVisible(configuration.has_value());
    unavailableLabel_->setVisible(!configuration);
    if (configuration) {
        const bool local = configuration->isLocal;
        providerLabel_->setText(local ? tr("Local · %1").arg(configuration->model)
                                      : tr("Hosted · %1 · %2").arg(configuration->providerName, configuration->model));
        providerSymbol_->setPixmap(symbolPixmap(local ? SystemSymbol::lockLaptopcomputer : SystemSymbol::cloud,
                                                palette().color(QPalette::WindowText),
                                                QFontMetrics(providerLabel_->font()).height(), devicePixelRatioF()));
    }
    const bool hasQuestion = !question_.trimmed().isEmpty();
    reviewButton_->setEnabled(workflow_.selection().has_value() && hasQuestion && !task_);
    cancelButton_->setVisible(task_.has_value());
    progress_->setVisible(task_.has_value());
    errorRow_->setVisible(errorMessage_.has_value());
    errorLabel_->setText(errorMessage_.value_or(QString()));
    emit stateChanged();
}

void ModelSynthesisPanel::showHistory()
{
    const auto runs = projectRuns();
    history_->setVisible(!runs.empty());
    historyToggle_->setText(tr("Synthesis history (%1)").arg(runs.size()));
    const auto current = currentPreparation();
    const auto configuration = providerConfiguration();
    std::vector<SynthesisHistoryModel::Entry> entries;
    entries.reserve(runs.size());
    for (const auto& run : runs)
        entries.push_back({run, retryReviewReason(*run, current, configuration)});
    {
        // The run chosen stays chosen; the newest is chosen at first.
        const QSignalBlocker quiet(historyList_->selectionModel());
        historyModel_->setEntries(std::move(entries));
        int row = selectedRunID_ ? historyModel_->rowOf(*selectedRunID_) : -1;
        if (row < 0 && historyModel_->rowCount() > 0)
            row = 0;
        if (row >= 0)
            historyList_->setCurrentIndex(historyModel_->index(row));
        selectedRunID_ = row >= 0 ? std::optional(historyModel_->entries()[std::size_t(row)].run->id()) : std::nullopt;
    }
    int listHeight = 2 * historyList_->frameWidth();
    for (int row = 0; row < historyModel_->rowCount() && listHeight < kHistoryListMaximumHeight; ++row)
        listHeight += historyList_->sizeHintForRow(row);
    historyList_->setFixedHeight(std::min(listHeight, kHistoryListMaximumHeight));
    showRunDetail();
}

void ModelSynthesisPanel::showRunDetail()
{
    // The widgets go later, not at once: the retry button may be what asked for this.
    while (QLayoutItem* item = historyDetailRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const int row = selectedRunID_ ? historyModel_->rowOf(*selectedRunID_) : -1;
    historyDetail_->setVisible(row >= 0);
    if (row < 0)
        return;
    const SynthesisHistoryModel::Entry& entry = historyModel_->entries()[std::size_t(row)];
    const SynthesisRunEntity& run = *entry.run;
    const std::optional<QString>& reason = entry.reviewReason;

    auto* question = textLabel(run.question(), historyDetail_);
    question->setObjectName(QStringLiteral("runQuestion"));
    setWeight(*question, QFont::DemiBold);
    makeSelectable(*question);
    historyDetailRows_->addWidget(question);

    std::optional<EvidenceSynthesisResult> result;
    try {
        result = run.result();
    } catch (const std::exception&) {
        // An unreadable result shows as none.
    }
    if (result) {
        for (const auto& [label, statement] : resultSections(*result)) {
            auto* block = new QWidget(historyDetail_);
            block->setObjectName(QStringLiteral("statement"));
            auto* blockLayout = new QVBoxLayout(block);
            blockLayout->setContentsMargins(0, 0, 0, 0);
            blockLayout->setSpacing(2);
            auto* sectionLabel = caption(label, block);
            setWeight(*sectionLabel, QFont::DemiBold);
            blockLayout->addWidget(sectionLabel);
            auto* text = textLabel(QString::fromStdString(statement.text), block);
            makeSelectable(*text);
            blockLayout->addWidget(text);
            for (const SynthesisEvidence& source : citedEvidence(statement.evidenceIDs, run)) {
                auto* link = new QPushButton(
                    QString::fromStdString(source.documentTitle) + tr(", page ") + number(source.pageNumber), block);
                link->setObjectName(QStringLiteral("evidenceLink"));
                link->setFlat(true);
                link->setCursor(Qt::PointingHandCursor);
                QPalette palette = link->palette();
                palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
                link->setPalette(palette);
                link->setAccessibleDescription(tr("Opens the stored evidence excerpt for this statement"));
                link->setToolTip(link->accessibleDescription());
                connect(link, &QPushButton::clicked, this, [this, source] { setSelectedSource(source); });
                blockLayout->addWidget(link, 0, Qt::AlignLeft);
            }
            block->setAccessibleName(label + QStringLiteral(": ") + QString::fromStdString(statement.text));
            historyDetailRows_->addWidget(block);
        }
    }

    if (run.errorMessage()) {
        auto* error = caption(*run.errorMessage(), historyDetail_);
        error->setObjectName(QStringLiteral("runError"));
        setColour(*error, kRed);
        makeSelectable(*error);
        historyDetailRows_->addWidget(error);
    }

    if (reason) {
        auto* needsReview = new QWidget(historyDetail_);
        auto* label = caption(tr("Needs review: %1").arg(*reason), needsReview);
        label->setObjectName(QStringLiteral("needsReview"));
        setColour(*label, kOrange);
        auto* layout = new QHBoxLayout(needsReview);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(symbolLabel(SystemSymbol::clockArrowCirclepath, kOrange, label->font(), needsReview), 0,
                          Qt::AlignTop);
        layout->addWidget(label, 1);
        historyDetailRows_->addWidget(needsReview);
    }

    if (run.status() == SynthesisRunStatus::failed || run.status() == SynthesisRunStatus::cancelled
        || run.status() == SynthesisRunStatus::interrupted) {
        auto* retry = new QPushButton(tr("Review Retry"), historyDetail_);
        retry->setObjectName(QStringLiteral("reviewRetry"));
        retry->setEnabled(!task_ && !reason);
        retry->setAccessibleDescription(
            reason.value_or(tr("Reviews the original bounded evidence again before retrying")));
        retry->setToolTip(retry->accessibleDescription());
        const QUuid runID = run.id();
        connect(retry, &QPushButton::clicked, this, [this, runID] {
            for (const auto& stored : projectRuns())
                if (stored->id() == runID)
                    return prepareRetry(*stored);
        });
        historyDetailRows_->addWidget(retry, 0, Qt::AlignLeft);
    }
}

void ModelSynthesisPanel::closeConsentSheet()
{
    if (!consentSheet_)
        return;
    QDialog* sheet = consentSheet_;
    consentSheet_.clear();
    sheet->disconnect(this);
    sheet->hide();
    sheet->deleteLater();
}

void ModelSynthesisPanel::openConsentSheet()
{
    closeConsentSheet();
    const PreparedSynthesis& prepared = *pendingConfirmation_;
    const bool local = prepared.configuration.isLocal;
    const auto& request = prepared.request;
    const auto& disclosure = prepared.disclosure;

    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("consentSheet"));
    sheet->setWindowTitle(local ? tr("Review Local Synthesis") : tr("Confirm Hosted Synthesis"));
    sheet->setMinimumWidth(560);
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(12);

    auto* title = textLabel(sheet->windowTitle(), sheet, 1.3);
    title->setObjectName(QStringLiteral("consentTitle"));
    setWeight(*title, QFont::DemiBold);
    column->addWidget(title);

    auto* destination = textLabel(
        tr("Destination: %1 · Model: %2").arg(hostOf(prepared.configuration.baseURL), prepared.configuration.model),
        sheet);
    destination->setObjectName(QStringLiteral("destination"));
    column->addWidget(destination);
    auto* question = textLabel(tr("Question: ") + QString::fromStdString(request.question()), sheet);
    question->setObjectName(QStringLiteral("consentQuestion"));
    column->addWidget(question);
    auto* purposeLabel = textLabel(tr("Purpose: ") + QString::fromStdString(request.purpose()), sheet);
    purposeLabel->setObjectName(QStringLiteral("purpose"));
    column->addWidget(purposeLabel);
    auto* instruction =
        caption(tr("System instruction: ") + QString::fromStdString(disclosure.systemInstruction), sheet);
    instruction->setObjectName(QStringLiteral("systemInstruction"));
    makeSelectable(*instruction);
    column->addWidget(instruction);

    const QString byteCount = number(static_cast<std::int64_t>(disclosure.body.size()));
    auto* envelopeTitle = caption(tr("Outbound JSON envelope (%1 bytes):").arg(byteCount), sheet);
    envelopeTitle->setObjectName(QStringLiteral("envelopeTitle"));
    setWeight(*envelopeTitle, QFont::Medium);
    column->addWidget(envelopeTitle);
    // Invalid UTF-8 shows as replacement characters; the count above is of the raw bytes.
    const QString envelopeText =
        QString::fromUtf8(disclosure.body.data(), static_cast<qsizetype>(disclosure.body.size()));
    auto* envelope = new QPlainTextEdit(envelopeText, sheet);
    envelope->setObjectName(QStringLiteral("envelope"));
    envelope->setReadOnly(true);
    envelope->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    envelope->setLineWrapMode(QPlainTextEdit::NoWrap);
    envelope->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    envelope->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.8);
    envelope->setFont(mono);
    envelope->setMinimumHeight(140);
    envelope->setMaximumHeight(300);
    envelope->setAccessibleName(tr("Complete outbound JSON envelope"));
    envelope->setAccessibleDescription(tr("%1 bytes. ").arg(byteCount) + envelopeText);
    column->addWidget(envelope);

    std::int64_t characters = 0;
    for (const SynthesisEvidence& item : request.evidence())
        characters += characterCount(item.text);
    auto* evidenceSummary =
        textLabel(tr("Only these %1 reviewed excerpts (%2 characters) will be sent:")
                      .arg(number(static_cast<std::int64_t>(request.evidence().size())), number(characters)),
                  sheet, 0.95);
    evidenceSummary->setObjectName(QStringLiteral("evidenceSummary"));
    column->addWidget(evidenceSummary);

    auto* evidenceList = new QWidget;
    auto* evidenceLayout = new QVBoxLayout(evidenceList);
    evidenceLayout->setContentsMargins(0, 0, 0, 0);
    for (const SynthesisEvidence& item : request.evidence()) {
        auto* entry = new QWidget(evidenceList);
        entry->setObjectName(QStringLiteral("evidence-") + QString::fromStdString(item.id));
        auto* entryLayout = new QVBoxLayout(entry);
        entryLayout->setContentsMargins(0, 4, 0, 4);
        entryLayout->setSpacing(2);
        // Named by the document's title: its identifiers are in the envelope above.
        auto* line = textLabel(tr("%1 · page %2 · %3 characters")
                                   .arg(QString::fromStdString(item.documentTitle), number(item.pageNumber),
                                        number(characterCount(item.text))),
                               entry);
        line->setObjectName(QStringLiteral("evidenceLine"));
        setWeight(*line, QFont::Medium);
        auto* text = caption(QString::fromStdString(item.text), entry);
        makeSelectable(*text);
        entryLayout->addWidget(line);
        entryLayout->addWidget(text);
        evidenceLayout->addWidget(entry);
    }
    evidenceLayout->addStretch(1);
    auto* evidenceScroll = new QScrollArea(sheet);
    evidenceScroll->setWidget(evidenceList);
    evidenceScroll->setWidgetResizable(true);
    evidenceScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    evidenceScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    evidenceScroll->setMaximumHeight(320);
    column->addWidget(evidenceScroll);

    if (!local) {
        auto* note = secondaryCaption(tr("Online lookups must remain enabled. This approval applies only to this "
                                         "provider, model, and evidence selection."),
                                      sheet);
        note->setObjectName(QStringLiteral("onlineNote"));
        column->addWidget(note);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), sheet);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(local ? tr("Run Locally") : tr("Send Reviewed Evidence"), sheet);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    const QUuid preparationID = prepared.id;
    connect(cancel, &QPushButton::clicked, this, &ModelSynthesisPanel::dismissConfirmation);
    connect(confirm, &QPushButton::clicked, this, [this, preparationID] {
        if (pendingConfirmation_ && pendingConfirmation_->id == preparationID)
            startSynthesis(*pendingConfirmation_);
    });
    // Escape or the window's close button dismiss it.
    connect(sheet, &QDialog::rejected, this, &ModelSynthesisPanel::dismissConfirmation);

    consentSheet_ = sheet;
    sheet->open();
    confirm->setFocus(Qt::OtherFocusReason);
}

void ModelSynthesisPanel::openExcerptSheet()
{
    if (excerptSheet_) {
        QDialog* old = excerptSheet_;
        excerptSheet_.clear();
        old->disconnect(this);
        old->hide();
        old->deleteLater();
    }
    if (!selectedSource_)
        return;
    const SynthesisEvidence& source = *selectedSource_;
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("excerptSheet"));
    sheet->setWindowTitle(QString::fromStdString(source.documentTitle));
    sheet->setMinimumSize(520, 360);
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(12);
    auto* title = textLabel(QString::fromStdString(source.documentTitle), sheet, 1.3);
    title->setObjectName(QStringLiteral("excerptTitle"));
    column->addWidget(title);
    auto* details = secondaryCaption(tr("Page %1 · the excerpt as it was sent, %2 characters")
                                         .arg(number(source.pageNumber), number(characterCount(source.text))),
                                     sheet);
    details->setObjectName(QStringLiteral("excerptDetails"));
    column->addWidget(details);
    auto* text = new QPlainTextEdit(QString::fromStdString(source.text), sheet);
    text->setObjectName(QStringLiteral("excerptText"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new QPushButton(tr("Done"), sheet);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    buttons->addWidget(done);
    column->addLayout(buttons);
    connect(done, &QPushButton::clicked, this, [this] { setSelectedSource(std::nullopt); });
    connect(sheet, &QDialog::rejected, this, [this] { setSelectedSource(std::nullopt); });
    excerptSheet_ = sheet;
    sheet->open();
}

} // namespace quillbrae
