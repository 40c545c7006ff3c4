#pragma once

#include "DataWorkbench/CandidateReviewSession.h"
#include "DataWorkbench/DatasetAnalysisController.h"
#include "DataWorkbench/DatasetComparisonSession.h"
#include "DataWorkbench/StudioSelection.h"
#include "DataWorkbench/TabularImportCoordinator.h"
#include "DataWorkbench/TabularImportOperationState.h"
#include "DataWorkbench/TabularImportPreview.h"
#include "DataWorkbench/TabularImportWorker.h"
#include "Foundation/LiveStoreQuery.h"
#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Study/ModelSynthesisModel.h"
#include "Study/StudyWorkflowController.h"

#include "Platform/UUID.h"
#include "Visualization/VisualizationSpec.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillbrae {

class AppSettings;
class DocumentEntity;
class StoreChangeNotifier;
class StoreContext;

// The data workbench of one research project without its widgets: the store's lists the sections
// show, the state they share, the import and profile runs with their rules, the comparison of two
// versions (its own session), what the visualization studio is to open, and the copies and renames
// of saved visualizations. The view binds to it and keeps no state of its own.
//
// Main thread only, like the store context. Runs that outlive the model (an import being
// previewed or accepted, a profile) hold it through a guard pointer: once the model is gone they
// change nothing here and go on, or stop, on their own. Going away ends the import in flight; an
// acceptance or a profile already started runs on to its end and is stored.
class ResearchDataWorkbenchModel : public QObject {
    Q_OBJECT

public:
    // What the workbench works with, so that tests can stand in for the panel, the file system and
    // the service.
    struct Services {
        // Asks the user for the file to import (the view's open panel); none when cancelled.
        TabularImportCoordinator::Choose choose;
        TabularImportWorker importWorker = TabularImportWorker::live();
        // The profile analysis; absent, the local-analysis service is asked.
        DatasetAnalysisController::Execute profile;
        // The comparison of two versions; absent, the local-analysis service is asked.
        DatasetComparisonController::Executor compare;
        // The extraction of a document's study text; absent, the study workflow's own.
        StudyWorkflowController::Extractor extractStudyText;
        // What the model synthesis panel works with besides the workbench's objects; its store
        // notifications are the workbench's.
        ModelSynthesisModel::Services synthesis;
    };

    // The settings, the context and the notifier must outlive the model; they are the window's.
    ResearchDataWorkbenchModel(std::shared_ptr<ResearchProject> project, AppSettings& settings, StoreContext& context,
                               StoreChangeNotifier& changes, Services services, QObject* parent = nullptr);
    // Stops the import in flight, if any, at its next checkpoint.
    ~ResearchDataWorkbenchModel() override;

    const std::shared_ptr<ResearchProject>& project() const { return project_; }
    // The shared user settings, handed to the model synthesis panel.
    AppSettings& settings() const { return settings_; }
    const Services& services() const { return services_; }
    // The window's store context, in which the workbench reads and writes.
    StoreContext& context() const { return context_; }

    // The store's lists are still being read; until they are, they are empty.
    bool isLoading() const { return loading_; }

    // The project's accepted tabular versions (accepted, and not the citation records of its
    // analyses), newest first.
    std::vector<std::shared_ptr<DatasetVersionEntity>> acceptedVersions() const;
    // The project's current table and figure candidates, by page, first page first.
    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> currentCandidates() const;
    // The project's saved visualizations, most recently changed first.
    std::vector<std::shared_ptr<VisualizationSpecEntity>> savedVisualizations() const;
    // The charts the last stored change of the charts read again; none when every chart was read.
    const std::optional<std::unordered_set<const VisualizationSpecEntity*>>& touchedVisualizations() const
    {
        return allVisualizations_.lastTouched();
    }
    // Every dataset version of the store, of any project, newest first.
    const std::vector<std::shared_ptr<DatasetVersionEntity>>& allVersions() const { return allVersions_.objects(); }
    // Every analysis run of the store, of any project and operation, newest first.
    const std::vector<std::shared_ptr<AnalysisRunEntity>>& allRuns() const { return allRuns_.objects(); }
    // The newest profile run of each version that has one, by the version's id.
    QHash<QUuid, std::shared_ptr<AnalysisRunEntity>> latestProfileRuns() const;

    // The study side: extraction, discovery, the evidence pages chosen and the Evidence Digest. The
    // project's one controller, which outlives the workbench; the model synthesis panel observes it too.
    StudyWorkflowController& workflow() const { return *workflow_; }
    // The project's accepted documents, in the order the project's scope gives; none when that
    // cannot be read.
    std::vector<std::shared_ptr<DocumentEntity>> studyDocuments() const;
    // The document's current study text: of its current versions the one with the highest number,
    // the first in store order among equals; null when it has none.
    std::shared_ptr<DocumentTextArtifactEntity> currentTextArtifact(const QUuid& documentID) const;
    // The current study texts of the study documents, in store order (several of one document
    // included).
    std::vector<std::shared_ptr<DocumentTextArtifactEntity>>
    evidenceArtifacts(const std::vector<std::shared_ptr<DocumentEntity>>& documents) const;
    // Whether "Discover tables and figures" may run: every accepted document has current study
    // text (or there is none).
    bool canDiscover() const;
    // Extracts the document's study text through the workflow; the workflow tells how it goes.
    void extractStudyText(const std::shared_ptr<DocumentEntity>& document);
    // Discovers the tables and figures of the project's study text; a failure is shown in the
    // message (and the workflow's block reason tells why discovery cannot run).
    void runDiscovery();
    // Makes the offline Evidence Digest from the chosen pages: at most 12,000 characters of their
    // text, each page's excerpt as "Page n: text". Without a selection the message asks for one;
    // a failure keeps the last digest and is shown in the message.
    void createEvidenceDigest();

    // The message the alert shows; none while there is nothing to tell.
    const std::optional<QString>& message() const { return message_; }
    // Shows the text, in place of one shown already.
    void setMessage(const QString& message);
    // The alert was dismissed.
    void dismissMessage();

    // The import in flight and its last phase; no operation while none runs.
    const TabularImportOperationState& importOperation() const { return importOperation_; }
    // While true, the import can be stopped.
    bool isImporting() const { return importTask_.has_value(); }
    // The preview under review; nothing is stored until it is accepted.
    const std::optional<TabularImportPreview>& preview() const { return preview_; }

    // Drops the preview under review and starts an import: the user chooses a file, which is read
    // and parsed off the main thread into a new preview. Does nothing while an import runs.
    void startImport();
    // Ends the import in flight at once: its phase is gone, and whatever it still delivers (a
    // preview, a phase, an error) changes nothing. Does nothing while none runs.
    void cancelImport();
    // Stores the preview under review as an accepted dataset version of the project. On success,
    // that preview leaves the review, unless another has taken its place meanwhile; on failure it
    // stays and the message tells why. Does nothing without a preview.
    void acceptPreview();
    // Drops the preview under review; nothing is written.
    void discardPreview();

    // The version whose profile runs; none while none does.
    const std::optional<QUuid>& analyzingID() const { return analyzingID_; }
    // Profiles the version through the local-analysis service, and shows its profile: the run is
    // recorded in the store, with its progress while it runs. A failure is shown in the message.
    // Does nothing while a profile runs.
    void profileVersion(const std::shared_ptr<DatasetVersionEntity>& version);
    // The accepted version whose profile the workbench shows (its progress, result or failure);
    // none until one is chosen, or when it is no longer listed.
    std::shared_ptr<DatasetVersionEntity> profiledVersion() const;
    // Shows the profile of the accepted version with this id.
    void showProfile(const QUuid& versionID);

    // The choice of two versions, their comparison and the comparisons shown.
    DatasetComparisonSession& comparison() const { return *comparison_; }

    // The review of the project's table and figure candidates: their edits and decisions.
    CandidateReviewSession& candidateReview() const { return *candidateReview_; }

    // What the visualization studio is to show; none while it is closed.
    const std::optional<StudioSelection>& studioSelection() const { return studioSelection_; }
    // Opens the studio for a new chart of the version.
    void visualize(const std::shared_ptr<DatasetVersionEntity>& version);
    // Opens the studio on the saved visualization, bound to its version.
    void openVisualization(const std::shared_ptr<VisualizationSpecEntity>& visualization,
                           const std::shared_ptr<DatasetVersionEntity>& version);
    // The studio was closed.
    void studioClosed();

    // The version the saved visualization's specification names, found among all versions of the
    // store; none when the specification cannot be decoded or the version is gone.
    std::shared_ptr<DatasetVersionEntity> boundVersion(const VisualizationSpecEntity& visualization) const;
    // The version a decoded specification names; none when it is gone.
    std::shared_ptr<DatasetVersionEntity> boundVersion(const VisualizationSpec& specification) const;
    // Stores a copy of the saved visualization titled as it is with " copy" after it, bound to the
    // same version. A failure is shown in the message.
    void duplicateVisualization(const std::shared_ptr<VisualizationSpecEntity>& visualization);
    // The saved visualization being renamed; none while the rename alert is closed.
    const std::shared_ptr<VisualizationSpecEntity>& renamingVisualization() const { return renamingVisualization_; }
    // The text of the rename alert's field; kept after the alert closes.
    const QString& visualizationName() const { return visualizationName_; }
    void setVisualizationName(const QString& name) { visualizationName_ = name; }
    // Opens the rename alert with the visualization's title.
    void beginRename(const std::shared_ptr<VisualizationSpecEntity>& visualization);
    // Renames to the alert's text, trimmed; a text of spaces only changes nothing. The alert closes
    // on success; a failure is shown in the message.
    void commitRename();
    // Closes the rename alert.
    void endRename();

    // The view came onto the page: the project's newest comparison is shown if none is.
    void appeared();
    // The view was taken off the page: the import in flight ends, and so does the comparison.
    void disappeared();

    // The progress of an import run, called by its worker on the worker's thread: the phase is
    // applied on the main thread, if the model is still there, as long as the run is the current
    // one and the phase is not earlier than the one shown.
    static void reportImportProgress(const QPointer<ResearchDataWorkbenchModel>& model, TabularImportPhase phase,
                                     const QUuid& operationID);

signals:
    // The store's lists have been read.
    void loadingChanged();
    void acceptedVersionsChanged();
    // An analysis run was stored, changed or removed: a profile's progress or end among them.
    void runsChanged();
    void profiledVersionChanged();
    void currentCandidatesChanged();
    // The study documents or their study text changed.
    void studyTextChanged();
    void savedVisualizationsChanged();
    void messageChanged();
    // The import's operation or its task changed.
    void importChanged();
    void previewChanged();
    void analyzingChanged();
    void studioSelectionChanged();
    void renamingChanged();

private:
    static QCoro::Task<> runImport(QPointer<ResearchDataWorkbenchModel> model, QUuid operationID,
                                   TabularImportCoordinator coordinator, std::stop_token stopToken);
    static QCoro::Task<> runAcceptance(QPointer<ResearchDataWorkbenchModel> model, TabularImportService service,
                                       TabularImportPreview preview, QUuid previewID,
                                       std::shared_ptr<ResearchProject> project);
    static QCoro::Task<> runDigest(QPointer<ResearchDataWorkbenchModel> model, SynthesisSelection selection,
                                   std::vector<EvidencePreview> evidence);
    static QCoro::Task<> runProfile(QPointer<ResearchDataWorkbenchModel> model,
                                    DatasetAnalysisController::Execute execute,
                                    std::shared_ptr<DatasetVersionEntity> version, StoreContext& context);

    void advanceImport(TabularImportPhase phase, const QUuid& operationID);
    // Ends the run's operation; true when it was still the current one, whose task is then gone too.
    bool finishImport(const QUuid& operationID);
    void setPreview(std::optional<TabularImportPreview> preview);
    void setAnalyzingID(std::optional<QUuid> versionID);
    void scheduleStudyTextChange(const QString& entityTypeName);
    // Every chart looks its version up by id, so a list of charts is read in linear time.
    void indexVersions();
    // Starts the lists not started yet, up to one that is read in slices.
    void startNextQueries();
    bool anyQueryLoading() const;

    std::shared_ptr<ResearchProject> project_;
    AppSettings& settings_;
    StoreContext& context_;
    Services services_;
    StudyWorkflowController* workflow_;

    LiveStoreQuery<DatasetVersionEntity> allVersions_;
    LiveStoreQuery<AnalysisRunEntity> allRuns_;
    std::unordered_map<UUID, std::shared_ptr<DatasetVersionEntity>> versionsByID_;
    LiveStoreQuery<StudyArtifactCandidateEntity> allCandidates_;
    LiveStoreQuery<VisualizationSpecEntity> allVisualizations_;
    LiveStoreQuery<DocumentTextArtifactEntity> textArtifacts_;
    bool studyTextChangeScheduled_ = false;
    bool loading_ = false;
    std::vector<std::function<void()>> unstartedQueries_;
    bool startingQueries_ = false;

    std::optional<QString> message_;
    TabularImportOperationState importOperation_;
    // The running import, stopped through it; present from its start until its operation ends.
    std::optional<std::stop_source> importTask_;
    std::optional<TabularImportPreview> preview_;
    // Which preview is under review, so that an acceptance that ends late takes away only its own.
    QUuid previewID_;
    std::optional<QUuid> analyzingID_;
    std::optional<QUuid> profiledVersionID_;
    DatasetComparisonSession* comparison_;
    CandidateReviewSession* candidateReview_;
    std::optional<StudioSelection> studioSelection_;
    std::shared_ptr<VisualizationSpecEntity> renamingVisualization_;
    QString visualizationName_;
};

} // namespace quillbrae
