#pragma once

#include "Foundation/LiveStoreQuery.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "Synthesis/EvidenceSynthesisRequest.h"
#include "Synthesis/EvidenceSynthesisResult.h"
#include "Synthesis/SynthesisEvidence.h"
#include "Synthesis/SynthesisOutboundDisclosure.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace quillbrae {

class AppSettings;
class StoreChangeNotifier;
class StoreContext;
class StudyWorkflowController;

// What "Model synthesis" knows and does, without a widget: asks a language model for an
// evidence-cited synthesis of the pages chosen in the study workflow, only after the user has
// reviewed the exact outbound request, and keeps the project's synthesis runs with their results,
// errors and retries.
//
// The one provider it may use comes from the settings: OpenAI with its stored key, or an
// OpenAI-compatible server, local (this computer or the local network, over http or https, without
// a key) or hosted (https, with its stored key). reviewAndRun() prepares the request from the
// question and the selection's excerpts (at most 12,000 characters) and holds it for review;
// confirming stores a "pending" run and sends, off the main thread, unless the settings have
// changed what would be sent since. Each run ends "succeeded" with its result, or "failed" or
// "cancelled" with its error. A failed, cancelled or interrupted run can be retried with its stored
// excerpts, through a review again.
//
// Main thread only, like the store context. The context, the settings and the workflow must
// outlive the model; a run in flight when the model goes away is cancelled and still recorded.
class ModelSynthesisModel final : public QObject {
    Q_OBJECT

public:
    // The provider a synthesis may use now.
    struct ProviderConfiguration {
        QString providerName; // "OpenAI" or "OpenAI-compatible"
        QString model; // as stored in the settings
        QUrl baseURL; // the API root; requests go below it
        bool isLocal = false; // on this computer or the local network: no key, not hosted

        friend bool operator==(const ProviderConfiguration&, const ProviderConfiguration&) = default;
    };

    // One request ready for the user's review.
    struct PreparedSynthesis {
        QUuid id; // new for every preparation
        ProviderConfiguration configuration;
        EvidenceSynthesisRequest request;
        SynthesisOutboundDisclosure disclosure; // exactly what would be sent, and its consent hash
        std::optional<QUuid> retryOfID; // the run this one retries
    };

    // What the model works with besides its host's objects, so that tests can stand in for the
    // key stores, the OpenAI address, the sweep and the store's notifications.
    struct Services {
        // Whether a key is stored for a provider setting value ("openAI", "openAICompatible"),
        // tested without a prompt; false for other values. Called off the main thread. Absent: the
        // Secret Service item of APIKeyStore::forProvider.
        std::function<bool(const QString& providerRawValue)> hasStoredKey;
        // The stored key for a configuration's provider name ("OpenAI" the OpenAI item, any other
        // the OpenAI-compatible item); empty when none. Called off the main thread. Absent: the
        // Secret Service item.
        std::function<QString(const QString& providerName)> readKey;
        // The public OpenAI API root.
        QString openAIBaseURL = QStringLiteral("https://api.openai.com/v1");
        // Runs each time the model is activated, its failure dropped. Absent: the interrupted-run
        // sweep, once per process (ModelSynthesisDispatcher::markInterruptedRunsOncePerProcess).
        std::function<void(StoreContext&)> sweep;
        // When given, the history follows runs that other windows store, and the runs are kept
        // from one showing of the history to the next: after a save only the runs it touched are
        // read again, and a long history is first read a slice per turn of the event loop.
        // Absent, every run is read each time the history is shown.
        StoreChangeNotifier* changes = nullptr;
    };

    // Sent as the request's purpose and named in it: not translated.
    static inline const QString purpose = QStringLiteral("Evidence-cited research synthesis");
    static inline const QString fallbackDocumentTitle = QStringLiteral("Study");
    static constexpr std::int64_t evidenceCharacterBudget = 12'000;
    static constexpr std::int64_t maximumEvidenceCount = 24;
    // The question a new model starts with.
    static QString defaultQuestion();
    static QString availabilityChangedMessage();

    // The host's project, its shared settings, its study workflow and the window's store context.
    ModelSynthesisModel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                        StudyWorkflowController& workflow, StoreContext& context, Services services,
                        QObject* parent = nullptr);
    // Cancels the run in flight, which still ends its record.
    ~ModelSynthesisModel() override;

    // -- State --

    const QString& question() const { return question_; }
    // A change drops the preparation under review.
    void setQuestion(const QString& question);
    // The preparation under review.
    const std::optional<PreparedSynthesis>& pendingConfirmation() const { return pendingConfirmation_; }
    // A synthesis runs.
    bool isRunning() const { return task_.has_value(); }
    // Whether "Review and Run" may be asked for: a selection, a question and no run.
    bool canReview() const;
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The excerpt shown on its own.
    const std::optional<SynthesisEvidence>& selectedSource() const { return selectedSource_; }
    void setSelectedSource(std::optional<SynthesisEvidence> source);
    // Whether the selected provider's key is stored, as last tested.
    bool hasStoredProviderKey() const { return hasStoredProviderKey_; }

    // -- Provider and preparation --

    // The configuration the settings and the key flag give now; recomputed on every call.
    std::optional<ProviderConfiguration> providerConfiguration() const;
    // "OpenAI|gpt-4o|https://…/v1|true", or "unavailable" without a configuration. A change after
    // the first key test drops the preparation under review and says so in the error message.
    QString availabilityFingerprint() const;
    // The request the question and the selection give for the configuration, with its outbound
    // disclosure. Stores nothing. Throws StudyWorkflowError::noEvidenceSelected without a
    // selection or when its text version is gone, and the errors of the store, the request and the
    // disclosure.
    PreparedSynthesis prepare(const ProviderConfiguration& configuration) const;
    // prepare() with the current configuration; none when there is none or preparing fails.
    std::optional<PreparedSynthesis> currentPreparation() const;

    // -- Actions --

    // Tests the key again and sweeps the runs left pending; the host calls it each time it shows.
    void activate();
    // "Review and Run": prepares the request for review, or says why it could not.
    void reviewAndRun();
    // The review's confirmation: drops the review, clears the error and runs the synthesis.
    void startSynthesis(const PreparedSynthesis& prepared);
    // The review's "Cancel": drops it; nothing else changes.
    void dismissConfirmation();
    // Asks the run in flight to stop; it ends "cancelled" once the provider call gives up.
    void cancelSynthesis();
    // Prepares a retry of the run with its stored excerpts and question for review, or says why it
    // could not. The run itself never changes.
    void prepareRetry(const SynthesisRunEntity& run);
    // The stored run of this id, if the project has it, as prepareRetry() takes it.
    void prepareRetry(const QUuid& runID);
    // Why the run may not be retried now; none when it may.
    std::optional<QString> retryReviewReason(const SynthesisRunEntity& run) const;
    // Why each run may not be retried now, for a list of them at once.
    std::vector<std::optional<QString>>
    retryReviewReasons(const std::vector<std::shared_ptr<SynthesisRunEntity>>& runs) const;

    // -- Runs and results --

    // The project's runs, newest first.
    std::vector<std::shared_ptr<SynthesisRunEntity>> projectRuns() const;
    // The runs are still being read; until they are, there are none.
    bool isLoadingHistory() const { return runs_ && runs_->isLoading(); }
    // The result's statements with their section labels: claims, methods, findings, gaps, then
    // uncertainties.
    static std::vector<std::pair<QString, EvidenceSynthesisClaim>>
    resultSections(const EvidenceSynthesisResult& result);
    // The run's stored excerpts that the ids name, in stored order, each once.
    static std::vector<SynthesisEvidence> citedEvidence(const std::vector<std::string>& evidenceIDs,
                                                        const SynthesisRunEntity& run);
    // SHA-256, in lower-case hexadecimal, of the lines "id|text" joined by line feeds.
    static QString scopeHash(const std::vector<SynthesisEvidence>& evidence);

signals:
    // The question, the configuration, the run state or the error changed.
    void stateChanged();
    // The runs, or why they may be retried, may have changed.
    void historyChanged();
    // A preparation came up for review, or the one under review was dropped.
    void pendingConfirmationChanged();
    void selectedSourceChanged();
    // A run was stored before it was sent.
    void runStored(const QUuid& runID);
    // A synthesis run ended, by any path.
    void synthesisFinished();
    // The key flag was tested again.
    void providerKeyChecked();

private:
    // What a run needs that outlives the model.
    struct RunEnvironment {
        std::shared_ptr<ResearchProject> project;
        AppSettings& settings;
        StoreContext& context;
        Services services;
    };

    static QCoro::Task<> runSynthesis(QPointer<ModelSynthesisModel> model, PreparedSynthesis prepared,
                                      RunEnvironment environment, std::optional<ProviderConfiguration> configuration,
                                      std::stop_token stopToken, QUuid taskID);
    // The "pending" record of the preparation, not stored yet.
    static std::shared_ptr<SynthesisRunEntity> pendingRun(const PreparedSynthesis& prepared,
                                                          std::shared_ptr<ResearchProject> project);
    // Sends the run's request with the configuration of the moment of sending and records the
    // ending; returns the failure's sentence.
    static QCoro::Task<std::optional<QString>> dispatchRun(SynthesisRunEntity& run, PreparedSynthesis prepared,
                                                           RunEnvironment environment,
                                                           std::optional<ProviderConfiguration> configuration,
                                                           std::stop_token stopToken);
    static QCoro::Task<> testKey(QPointer<ModelSynthesisModel> model, QString providerRawValue, std::uint64_t check);

    static std::optional<ProviderConfiguration> configurationFor(const AppSettings& settings, bool hasStoredKey,
                                                                 const QString& openAIBaseURL);
    PreparedSynthesis buildPreparation(const ProviderConfiguration& configuration, EvidenceSynthesisRequest request,
                                       std::optional<QUuid> retryOfID) const;
    QString documentTitle(const QUuid& documentID) const;

    void refreshKeyFlag();
    void finishKeyCheck(std::uint64_t check, bool hasKey);
    void checkAvailability();
    void setPendingConfirmation(std::optional<PreparedSynthesis> prepared);
    void setErrorMessage(std::optional<QString> message);
    void finishTask(const QUuid& taskID);
    // Everything shown may have changed.
    void changed();
    std::optional<QString> retryReviewReason(const SynthesisRunEntity& run,
                                             const std::optional<PreparedSynthesis>& current,
                                             const std::optional<ProviderConfiguration>& configuration) const;

    std::shared_ptr<ResearchProject> project_;
    AppSettings& settings_;
    StudyWorkflowController& workflow_;
    StoreContext& context_;
    Services services_;
    // Every stored run, newest first; only with the store's notifier.
    std::unique_ptr<LiveStoreQuery<SynthesisRunEntity>> runs_;
    // The runs this model stored since the runs were last read, so that the history lists each at
    // once.
    std::vector<std::shared_ptr<SynthesisRunEntity>> storedSinceFetch_;

    QString question_ = defaultQuestion();
    std::optional<PreparedSynthesis> pendingConfirmation_;
    // The run in flight: its stop and its id.
    std::optional<std::pair<std::stop_source, QUuid>> task_;
    std::optional<QString> errorMessage_;
    std::optional<SynthesisEvidence> selectedSource_;
    bool hasStoredProviderKey_ = false;
    // The key tests asked for and the last one applied; a later answer wins.
    std::uint64_t keyChecksAsked_ = 0;
    // The fingerprint last seen; none until the first key test has answered.
    std::optional<QString> shownFingerprint_;
};

} // namespace quillbrae
