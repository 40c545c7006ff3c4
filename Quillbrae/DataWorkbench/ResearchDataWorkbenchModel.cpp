/*
 * Runs one project's data workbench on the main thread. Five live store queries feed
 * project-filtered lists and a version index, and their changed and failed signals become this
 * model's own signals and its single message. User actions start coroutines that nobody awaits
 * (import, acceptance, digest, profile); each holds the model through a QPointer and checks it
 * after every await before touching its state. An import is tied to an operation id and a
 * stop_source, and its result is applied only while that id is still the current operation.
 * Queries start one at a time, and loadingChanged fires only when the combined loading state
 * flips.
 */
#include "DataWorkbench/ResearchDataWorkbenchModel.h"

#include "DataWorkbench/AnalysisFailureDescription.h"
#include "DataWorkbench/TabularImportMessages.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/StoredEntityUUID.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "ResearchEntities/ProjectDocumentMembership.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationPersistence.h"
#include "Study/StudyArtifactService.h"
#include "Study/StudyFailureDescription.h"
#include "Study/StudyWorkflowError.h"

#include "Platform/Cancellation.h"
#include "Tabular/TabularImportLimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace quillbrae {
namespace {

// A null owner gives false, so entities that belong to no project drop out of every project-scoped
// list. Ids are compared, not pointers, so two in-memory instances of one project still match.
bool sameProject(const std::shared_ptr<ResearchProject>& owner, const ResearchProject& project)
{
    return owner && owner->id() == project.id();
}

// QFile::encodeName gives the path bytes in the local file-system encoding instead of raw UTF-8
// from the QString.
std::filesystem::path localPath(const QUrl& file)
{
    return std::filesystem::path(QFile::encodeName(file.toLocalFile()).toStdString());
}

// The Evidence Digest's hosted step, which the workbench never takes.
QCoro::Task<QString> refuseHostedDigest(std::vector<EvidencePreview>)
{
    // The throw comes before the co_return, so any digest that reaches the hosted step fails with
    // hostedProviderUnavailable. The co_return is what makes the function a coroutine returning a
    // Task.
    throw StudyWorkflowError(StudyWorkflowError::Kind::hostedProviderUnavailable);
    co_return QString();
}

} // namespace

// Members are built in the header's declaration order, so project_ is set before forProject reads
// its id. The workflow controller is looked up by project id and is not owned here. The queries
// are only constructed; startNextQueries starts them.
ResearchDataWorkbenchModel::ResearchDataWorkbenchModel(std::shared_ptr<ResearchProject> project, AppSettings& settings,
                                                       StoreContext& context, StoreChangeNotifier& changes,
                                                       Services services, QObject* parent)
    : QObject(parent), project_(std::move(project)), settings_(settings), context_(context),
      services_(std::move(services)), workflow_(&StudyWorkflowController::forProject(project_->id())),
      allVersions_(context, changes,
                   [](const auto& left, const auto& right) { return left.createdAt() > right.createdAt(); }),
      allRuns_(context, changes,
               [](const auto& left, const auto& right) { return left.createdAt() > right.createdAt(); }),
      allCandidates_(context, changes,
                     [](const auto& left, const auto& right) { return left.pageNumber() < right.pageNumber(); }),
      allVisualizations_(context, changes,
                         [](const auto& left, const auto& right) { return left.updatedAt() > right.updatedAt(); }),
      // In the store's order.
      textArtifacts_(context, changes, [](const auto&, const auto&) { return false; })
{
    // The notifier is filled in only when the caller left it null, so one given by a test wins.
    // Otherwise the synthesis panel hears the same store changes as the workbench.
    if (!services_.synthesis.changes)
        services_.synthesis.changes = &changes;
    // A change to the text artifacts is announced at once. Document and membership saves go
    // through scheduleStudyTextChange, because studyDocuments reads them without a live query.
    connect(&textArtifacts_, &LiveStoreQueryBase::changed, this, &ResearchDataWorkbenchModel::studyTextChanged);
    // The study documents are the project's accepted ones: they change with the documents and the
    // project's memberships.
    connect(&changes, &StoreChangeNotifier::entitiesChanged, this,
            &ResearchDataWorkbenchModel::scheduleStudyTextChange);
    // The index is rebuilt before the signal, so a listener that calls boundVersion from
    // acceptedVersionsChanged already sees the new versions.
    connect(&allVersions_, &LiveStoreQueryBase::changed, this, [this] {
        indexVersions();
        emit acceptedVersionsChanged();
    });
    // Runs and candidates need no derived state here, so their query signals are forwarded
    // unchanged.
    connect(&allRuns_, &LiveStoreQueryBase::changed, this, &ResearchDataWorkbenchModel::runsChanged);
    connect(&allCandidates_, &LiveStoreQueryBase::changed, this, &ResearchDataWorkbenchModel::currentCandidatesChanged);
    connect(&allVisualizations_, &LiveStoreQueryBase::changed, this,
            &ResearchDataWorkbenchModel::savedVisualizationsChanged);
    // All five queries report into the one message, and each failure replaces whatever message was
    // shown.
    for (LiveStoreQueryBase* query : std::initializer_list<LiveStoreQueryBase*>{
             &allVersions_, &allRuns_, &allCandidates_, &allVisualizations_, &textArtifacts_})
        connect(query, &LiveStoreQueryBase::failed, this, &ResearchDataWorkbenchModel::setMessage);
    // A project with thousands of versions, runs or charts has its lists read a slice per turn of
    // the event loop, one list after the other, so that the window answers meanwhile; a small one
    // has them at once.
    for (LiveStoreQueryBase* query : std::initializer_list<LiveStoreQueryBase*>{
             &allVersions_, &allRuns_, &allCandidates_, &allVisualizations_, &textArtifacts_})
        connect(query, &LiveStoreQueryBase::changed, this, &ResearchDataWorkbenchModel::startNextQueries);
    // Start order is versions, visualizations, runs, candidates, then text artifacts. Each entry
    // runs once, when startNextQueries takes it from the front.
    unstartedQueries_ = {[this] { allVersions_.startInSlices(); }, [this] { allVisualizations_.startInSlices(); },
                         [this] { allRuns_.startInSlices(); }, [this] { allCandidates_.startInSlices(); },
                         [this] { textArtifacts_.startInSlices(); }};
    // Starts at least the first query; any that are read at once announce themselves before this
    // returns.
    startNextQueries();
    // Builds the index from whatever versions are available now. While versions still load the
    // list is empty, and the changed handler above fills the index later.
    indexVersions();
    // The session gets acceptedVersions as a callback, so it always reads the current filtered
    // list. It shares the versions and runs queries instead of reading its own, and is parented to
    // the model, so it dies with it.
    comparison_ = new DatasetComparisonSession(
        project_, context, [this] { return acceptedVersions(); }, allVersions_, allRuns_, services_.compare, this);
    connect(comparison_, &DatasetComparisonSession::failed, this, &ResearchDataWorkbenchModel::setMessage);
    // Also parented to the model; both sessions' failures go to the same message as the queries'.
    candidateReview_ = new CandidateReviewSession(context, this);
    connect(candidateReview_, &CandidateReviewSession::failed, this, &ResearchDataWorkbenchModel::setMessage);
}

// Only asks for a stop. The import coroutine reaches its next checkpoint, finds the QPointer null
// and returns without touching the model.
ResearchDataWorkbenchModel::~ResearchDataWorkbenchModel()
{
    if (importTask_)
        importTask_->request_stop();
}

// Also connected to every query's changed signal, so each finished list lets the next one start.
void ResearchDataWorkbenchModel::startNextQueries()
{
    // A list read at once announces itself from inside its start.
    if (startingQueries_)
        return;
    // Example: a small version list finishes inside its start and emits changed, which re-enters
    // here and returns at the guard. The loop goes on to visualizations; if these read in slices,
    // anyQueryLoading turns true and the loop stops. Their later changed signal comes back here
    // and starts the runs.
    startingQueries_ = true;
    while (!unstartedQueries_.empty() && !anyQueryLoading()) {
        // The entry leaves the vector before it runs, so signals emitted inside start() see a list
        // without it.
        const std::function<void()> start = std::move(unstartedQueries_.front());
        unstartedQueries_.erase(unstartedQueries_.begin());
        start();
    }
    startingQueries_ = false;
    // Computed after the loop, because a query read at once may already have finished.
    // loadingChanged is emitted only when the value actually flips.
    const bool loading = anyQueryLoading();
    if (loading != loading_) {
        loading_ = loading;
        emit loadingChanged();
    }
}

// True while any of the five queries is still reading.
bool ResearchDataWorkbenchModel::anyQueryLoading() const
{
    return std::ranges::any_of(std::initializer_list<const LiveStoreQueryBase*>{&allVersions_, &allRuns_,
                                                                                &allCandidates_, &allVisualizations_,
                                                                                &textArtifacts_},
                               &LiveStoreQueryBase::isLoading);
}

// The query holds versions of every project. This keeps the ones whose dataset belongs to this
// project and that pass isVisualizable, in the query's newest-first order. The list is rebuilt on
// every call, in time linear in all versions of the store.
std::vector<std::shared_ptr<DatasetVersionEntity>> ResearchDataWorkbenchModel::acceptedVersions() const
{
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    for (const auto& version : allVersions_.objects()) {
        if (version->dataset() && sameProject(version->dataset()->project(), *project_) && isVisualizable(*version))
            versions.push_back(version);
    }
    return versions;
}

QHash<QUuid, std::shared_ptr<AnalysisRunEntity>> ResearchDataWorkbenchModel::latestProfileRuns() const
{
    // Hashed rather than ordered: the list asks for it after every stored change of a run, and
    // ordering ten thousand ids costs more than the rest of the refresh.
    QHash<QUuid, std::shared_ptr<AnalysisRunEntity>> latest;
    // Newest first: the first run seen of a version is its latest.
    for (const auto& run : allRuns_.objects()) {
        // Skips runs of other operations and runs that have lost their version. Runs of every
        // project count, because allRuns_ is not filtered.
        if (run->operation() != AnalysisOperation::profile || !run->datasetVersion())
            continue;
        const QUuid versionID = run->datasetVersion()->id();
        // Example: runs A(v1, newest), B(v1), C(v2) give {v1: A, v2: C}; B is skipped because v1
        // is already present.
        if (!latest.contains(versionID))
            latest.insert(versionID, run);
    }
    return latest;
}

// Project and isCurrent filter; the page order comes from the query's comparator.
std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> ResearchDataWorkbenchModel::currentCandidates() const
{
    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> candidates;
    for (const auto& candidate : allCandidates_.objects()) {
        if (sameProject(candidate->project(), *project_) && candidate->isCurrent())
            candidates.push_back(candidate);
    }
    return candidates;
}

// Project filter only; most-recently-updated order comes from the query.
std::vector<std::shared_ptr<VisualizationSpecEntity>> ResearchDataWorkbenchModel::savedVisualizations() const
{
    std::vector<std::shared_ptr<VisualizationSpecEntity>> visualizations;
    for (const auto& visualization : allVisualizations_.objects()) {
        if (sameProject(visualization->project(), *project_))
            visualizations.push_back(visualization);
    }
    return visualizations;
}

std::vector<std::shared_ptr<DocumentEntity>> ResearchDataWorkbenchModel::studyDocuments() const
{
    try {
        // Read from the store on each call rather than from a live query; scheduleStudyTextChange
        // is what tells the view to call again.
        return acceptedDocuments(*project_, context_);
    } catch (const std::exception&) {
        // Not told: the rows are simply absent.
        return {};
    }
}

// Linear scan over every artifact. The strict > keeps the first in store order when two current
// artifacts share a version number.
std::shared_ptr<DocumentTextArtifactEntity>
ResearchDataWorkbenchModel::currentTextArtifact(const QUuid& documentID) const
{
    std::shared_ptr<DocumentTextArtifactEntity> current;
    for (const auto& artifact : textArtifacts_.objects()) {
        if (artifact->documentID() == documentID && artifact->isCurrent()
            && (!current || artifact->versionNumber() > current->versionNumber()))
            current = artifact;
    }
    return current;
}

std::vector<std::shared_ptr<DocumentTextArtifactEntity>>
ResearchDataWorkbenchModel::evidenceArtifacts(const std::vector<std::shared_ptr<DocumentEntity>>& documents) const
{
    std::vector<std::shared_ptr<DocumentTextArtifactEntity>> artifacts;
    // Costs artifacts times documents comparisons. Every current artifact of a study document is
    // kept, so a document may appear more than once.
    for (const auto& artifact : textArtifacts_.objects()) {
        const bool ofStudyDocument = std::ranges::any_of(
            documents, [&artifact](const auto& document) { return document->id() == artifact->documentID(); });
        if (artifact->isCurrent() && ofStudyDocument)
            artifacts.push_back(artifact);
    }
    return artifacts;
}

bool ResearchDataWorkbenchModel::canDiscover() const
{
    // Asks the workflow on every call, which reads the store. An empty missing list, including a
    // project with no accepted documents, allows discovery.
    return workflow_->documentsMissingStudyText(*project_, context_).empty();
}

void ResearchDataWorkbenchModel::extractStudyText(const std::shared_ptr<DocumentEntity>& document)
{
    // The extraction ends on its own, also after the workbench has gone; the workflow tells how.
    workflow_->extractStudyText(document, context_, services_.extractStudyText);
}

void ResearchDataWorkbenchModel::runDiscovery()
{
    try {
        // Runs synchronously; any std::exception becomes the message, and nothing else here
        // changes.
        workflow_->discoverTablesAndFigures(project_, context_);
    } catch (const std::exception& error) {
        setMessage(studyFailureDescription(error));
    }
}

void ResearchDataWorkbenchModel::createEvidenceDigest()
{
    // A reference into the workflow; *selection is copied into runDigest's by-value parameter
    // below.
    const std::optional<SynthesisSelection>& selection = workflow_->selection();
    if (!selection) {
        setMessage(StudyWorkflowError(StudyWorkflowError::Kind::noEvidenceSelected).message());
        return;
    }
    std::vector<EvidencePreview> evidence =
        workflow_->evidencePreviews(context_, StudyWorkflowController::evidenceCharacterBudget);
    // The flag is set and the old error cleared before the task starts. runDigest turns the flag
    // off in both of its outcomes while the model is alive.
    workflow_->setSynthesizing(true);
    workflow_->setSynthesisError(std::nullopt);
    // The digest ends on its own; its frame is released when it does.
    runDigest(this, *selection, std::move(evidence));
}

// All parameters are taken by value, so the coroutine frame owns them after createEvidenceDigest
// returns.
QCoro::Task<> ResearchDataWorkbenchModel::runDigest(QPointer<ResearchDataWorkbenchModel> model,
                                                    SynthesisSelection selection, std::vector<EvidencePreview> evidence)
{
    // Nobody awaits this task: every outcome ends here.
    std::optional<QString> text;
    std::optional<QString> failure;
    try {
        // Local only: usesHostedProvider and hostedConsent are false, and the hosted synthesizer
        // always throws. The length is capped by the same budget used for the evidence previews.
        auto digesting = StudyArtifactService::synthesizeDigest(
            std::move(selection), /*usesHostedProvider=*/false, /*hostedConsent=*/false,
            {.context = model->context_,
             .settings = model->settings_,
             .localSynthesizer = &StudyWorkflowController::pageTextBlocks,
             .hostedSynthesizer = &refuseHostedDigest,
             .maximumCharacters = StudyWorkflowController::evidenceCharacterBudget});
        text = co_await digesting;
    } catch (const std::exception& error) {
        failure = studyFailureDescription(error);
    }
    // The model may have been destroyed during the await; then nothing is written back.
    if (!model)
        co_return;
    StudyWorkflowController& workflow = *model->workflow_;
    // Text present means success. Otherwise the catch has set failure, and value_or only covers an
    // empty message.
    if (text) {
        workflow.setSynthesisResult(StudySynthesisResult{.text = *text, .evidence = std::move(evidence)});
        workflow.setSynthesizing(false);
    } else {
        workflow.setSynthesisError(failure);
        workflow.setSynthesizing(false);
        model->setMessage(failure.value_or(QString()));
    }
}

// Each save emits entitiesChanged for a type name. Only the DocumentEntity and
// ProjectDocumentMembership mappings matter here.
void ResearchDataWorkbenchModel::scheduleStudyTextChange(const QString& entityTypeName)
{
    // The signal comes from inside a save; the rows are read again once it has returned, once for
    // several saves in a row.
    const bool concerned = entityTypeName == QString::fromStdString(DocumentEntity::mapping().name)
        || entityTypeName == QString::fromStdString(ProjectDocumentMembership::mapping().name);
    if (!concerned || studyTextChangeScheduled_)
        return;
    studyTextChangeScheduled_ = true;
    // A zero-delay timer runs after the current save returns. The flag drops later notifications
    // until then, so several saves give one signal.
    QTimer::singleShot(0, this, [this] {
        studyTextChangeScheduled_ = false;
        emit studyTextChanged();
    });
}

void ResearchDataWorkbenchModel::setMessage(const QString& message)
{
    // Emits even when the text equals the one shown.
    message_ = message;
    emit messageChanged();
}

void ResearchDataWorkbenchModel::dismissMessage()
{
    // No signal when nothing is shown.
    if (!message_)
        return;
    message_.reset();
    emit messageChanged();
}

void ResearchDataWorkbenchModel::startImport()
{
    // An empty id means begin() started no operation, so nothing changes.
    const std::optional<QUuid> operationID = importOperation_.begin();
    if (!operationID)
        return;
    // The old preview is dropped before the new run starts, so a run that ends without a file
    // leaves none.
    setPreview(std::nullopt);
    // A fresh stop_source for each import; only its token goes to the run.
    importTask_.emplace();
    emit importChanged();
    // The run ends on its own; its frame is released when it does.
    runImport(this, *operationID,
              TabularImportCoordinator{services_.choose, TabularImportService(context_, services_.importWorker)},
              importTask_->get_token());
}

QCoro::Task<> ResearchDataWorkbenchModel::runImport(QPointer<ResearchDataWorkbenchModel> model, QUuid operationID,
                                                    TabularImportCoordinator coordinator, std::stop_token stopToken)
{
    // Nobody awaits this task: every outcome ends here.
    std::optional<TabularImportPreview> preview;
    std::optional<QString> failure;
    try {
        // An empty file means the user cancelled the chooser. Then the preview stays empty with no
        // failure, and the current branch below calls setPreview with nothing.
        auto choosing = coordinator.choose();
        const std::optional<QUrl> file = co_await choosing;
        if (file) {
            // The progress callback captures the QPointer and the operation id, never the model
            // itself, because it runs on the worker's thread.
            auto previewing = coordinator.service.worker().preview(
                localPath(*file), kStandardTabularImportLimits,
                [model, operationID](TabularImportPhase phase) { reportImportProgress(model, phase, operationID); },
                stopToken);
            preview.emplace(co_await previewing);
        }
    } catch (const CancellationError&) {
        // Stopped by cancelImport() or by the view going away: nothing to tell.
    } catch (const std::exception& error) {
        failure = localizedImportDescription(error);
    }
    if (!model)
        co_return;
    // After cancelImport, or once a newer operation has begun, the id no longer matches, and the
    // result is dropped.
    const bool current = model->importOperation_.operationID() == operationID;
    if (failure && current)
        model->setMessage(*failure);
    else if (current)
        model->setPreview(std::move(preview));
    // Always called. If cancelImport already finished this operation, finish fails and nothing
    // changes.
    model->finishImport(operationID);
}

void ResearchDataWorkbenchModel::reportImportProgress(const QPointer<ResearchDataWorkbenchModel>& model,
                                                      TabularImportPhase phase, const QUuid& operationID)
{
    // Queued to the application object, so the lambda runs on the main thread, where the QPointer
    // is checked and the model is touched.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, phase, operationID] {
            if (model)
                model->advanceImport(phase, operationID);
        },
        Qt::QueuedConnection);
}

void ResearchDataWorkbenchModel::advanceImport(TabularImportPhase phase, const QUuid& operationID)
{
    const auto before = importOperation_.progress();
    // advance refuses stale ids; importChanged is emitted only when the shown progress really
    // moved.
    if (importOperation_.advance(phase, operationID) && importOperation_.progress() != before)
        emit importChanged();
}

bool ResearchDataWorkbenchModel::finishImport(const QUuid& operationID)
{
    // False for an operation that is no longer current, so a late run cannot reset a newer run's
    // task.
    if (!importOperation_.finish(operationID))
        return false;
    importTask_.reset();
    emit importChanged();
    return true;
}

void ResearchDataWorkbenchModel::cancelImport()
{
    const std::optional<QUuid> operationID = importOperation_.operationID();
    if (!operationID)
        return;
    // Cleared before the stop is asked for, so that nothing the run still delivers is taken.
    std::optional<std::stop_source> task = importTask_;
    // A copied std::stop_source shares its stop state, so stopping the copy reaches the token the
    // run holds, even though finishImport has just reset importTask_.
    if (finishImport(*operationID) && task)
        task->request_stop();
}

void ResearchDataWorkbenchModel::acceptPreview()
{
    if (!preview_)
        return;
    // The task ends on its own; its frame is released when it does.
    runAcceptance(this, TabularImportService(context_, services_.importWorker), *preview_, previewID_, project_);
}

QCoro::Task<> ResearchDataWorkbenchModel::runAcceptance(QPointer<ResearchDataWorkbenchModel> model,
                                                        TabularImportService service, TabularImportPreview preview,
                                                        QUuid previewID, std::shared_ptr<ResearchProject> project)
{
    // Nobody awaits this task: every outcome ends here.
    std::optional<QString> failure;
    try {
        auto accepting = service.accept(std::move(preview), std::move(project));
        // Any std::exception becomes a localized import message; the preview stays under review.
        co_await accepting;
    } catch (const std::exception& error) {
        failure = localizedImportDescription(error);
    }
    if (!model)
        co_return;
    // Example: preview P1 (id X) is accepted, then an import replaces it with P2 (id Y). When X's
    // acceptance ends, previewID_ is Y, so P2 stays.
    if (failure)
        model->setMessage(*failure);
    else if (model->preview_ && model->previewID_ == previewID)
        model->setPreview(std::nullopt);
}

void ResearchDataWorkbenchModel::discardPreview()
{
    setPreview(std::nullopt);
}

void ResearchDataWorkbenchModel::setPreview(std::optional<TabularImportPreview> preview)
{
    // No signal when there is nothing to drop.
    if (!preview && !preview_)
        return;
    preview_ = std::move(preview);
    // A new id every time a preview is set, even one equal to the last; the null id while there is
    // none.
    previewID_ = preview_ ? QUuid::createUuid() : QUuid();
    emit previewChanged();
}

void ResearchDataWorkbenchModel::profileVersion(const std::shared_ptr<DatasetVersionEntity>& version)
{
    // One profile at a time. The id is set before the task, so a second call returns here.
    if (analyzingID_)
        return;
    setAnalyzingID(version->id());
    // The profile is shown before the run begins, so its progress is visible as it is recorded.
    showProfile(version->id());
    // The task ends on its own; its frame is released when it does.
    runProfile(this, services_.profile, version, context_);
}

QCoro::Task<> ResearchDataWorkbenchModel::runProfile(QPointer<ResearchDataWorkbenchModel> model,
                                                     DatasetAnalysisController::Execute execute,
                                                     std::shared_ptr<DatasetVersionEntity> version,
                                                     StoreContext& context)
{
    // Nobody awaits this task: every outcome ends here. The controller lives as long as the
    // analysis; what it announces reaches the model only while the model is there.
    DatasetAnalysisController controller(std::move(execute));
    QObject::connect(&controller, &DatasetAnalysisController::storeFailed, model.data(),
                     &ResearchDataWorkbenchModel::setMessage);
    std::optional<QString> failure;
    try {
        auto analyzing = controller.analyze(std::move(version), context);
        co_await analyzing;
    } catch (const std::exception& error) {
        failure = localizedAnalysisDescription(error);
    }
    if (!model)
        co_return;
    if (failure)
        model->setMessage(*failure);
    // Cleared on success and failure alike, which lets the next profile start.
    model->setAnalyzingID(std::nullopt);
}

std::shared_ptr<DatasetVersionEntity> ResearchDataWorkbenchModel::profiledVersion() const
{
    if (!profiledVersionID_)
        return nullptr;
    // Linear through acceptedVersions. Null once the version has left the accepted list, even
    // though the id is kept.
    for (const auto& version : acceptedVersions())
        if (version->id() == *profiledVersionID_)
            return version;
    return nullptr;
}

void ResearchDataWorkbenchModel::showProfile(const QUuid& versionID)
{
    // No signal when the same version is shown again.
    if (profiledVersionID_ == versionID)
        return;
    profiledVersionID_ = versionID;
    emit profiledVersionChanged();
}

void ResearchDataWorkbenchModel::setAnalyzingID(std::optional<QUuid> versionID)
{
    // Emits even when the value is unchanged.
    analyzingID_ = versionID;
    emit analyzingChanged();
}

void ResearchDataWorkbenchModel::visualize(const std::shared_ptr<DatasetVersionEntity>& version)
{
    // A selection without a specification opens the studio for a new chart.
    studioSelection_ = StudioSelection{.version = version};
    emit studioSelectionChanged();
}

void ResearchDataWorkbenchModel::openVisualization(const std::shared_ptr<VisualizationSpecEntity>& visualization,
                                                   const std::shared_ptr<DatasetVersionEntity>& version)
{
    studioSelection_ = StudioSelection{.version = version, .specification = visualization};
    emit studioSelectionChanged();
}

void ResearchDataWorkbenchModel::studioClosed()
{
    // No signal when the studio is already closed.
    if (!studioSelection_)
        return;
    studioSelection_.reset();
    emit studioSelectionChanged();
}

std::shared_ptr<DatasetVersionEntity>
ResearchDataWorkbenchModel::boundVersion(const VisualizationSpecEntity& visualization) const
{
    std::optional<VisualizationSpec> specification;
    try {
        specification = decodedSpecification(visualization);
    } catch (const std::exception&) {
        // A specification that cannot be read binds to nothing, and such a chart is not listed.
        return nullptr;
    }
    return boundVersion(*specification);
}

std::shared_ptr<DatasetVersionEntity>
ResearchDataWorkbenchModel::boundVersion(const VisualizationSpec& specification) const
{
    // The index holds versions of every project, keyed by the UUID form of their ids, so a chart
    // may bind to another project's version.
    const auto found = versionsByID_.find(specification.datasetVersionID);
    return found == versionsByID_.end() ? nullptr : found->second;
}

void ResearchDataWorkbenchModel::indexVersions()
{
    // Rebuilt whole on each versions change. emplace keeps the first version in query order if two
    // share an id.
    versionsByID_.clear();
    for (const auto& version : allVersions_.objects())
        versionsByID_.emplace(uuidOf(version->id()), version);
}

void ResearchDataWorkbenchModel::duplicateVisualization(const std::shared_ptr<VisualizationSpecEntity>& visualization)
{
    try {
        // The copy is saved at once; the changed visualizations query then refreshes the list.
        VisualizationPersistence::duplicate(*visualization, visualization->title() + QStringLiteral(" copy"), context_);
        context_.save();
    } catch (const std::exception& error) {
        // A failed operation changed nothing, and a failed save has rolled itself back.
        setMessage(localizedDescription(error));
    }
}

void ResearchDataWorkbenchModel::beginRename(const std::shared_ptr<VisualizationSpecEntity>& visualization)
{
    // The field starts from the current title, and the visualization kept here is the one
    // commitRename renames.
    visualizationName_ = visualization->title();
    renamingVisualization_ = visualization;
    emit renamingChanged();
}

void ResearchDataWorkbenchModel::commitRename()
{
    if (!renamingVisualization_)
        return;
    try {
        // Renames with the field's text as set through setVisualizationName, then saves.
        VisualizationPersistence::rename(*renamingVisualization_, visualizationName_, context_);
        context_.save();
    } catch (const std::exception& error) {
        // A failed operation changed nothing, and a failed save has rolled itself back.
        setMessage(localizedDescription(error));
    }
    endRename();
}

void ResearchDataWorkbenchModel::endRename()
{
    // No signal when no rename is open.
    if (!renamingVisualization_)
        return;
    renamingVisualization_.reset();
    emit renamingChanged();
}

void ResearchDataWorkbenchModel::appeared()
{
    // Only forwarded; the session decides what to show.
    comparison_->appeared();
}

void ResearchDataWorkbenchModel::disappeared()
{
    comparison_->disappeared();
    // Leaving the page ends the import in flight; acceptances and profiles already started run on.
    cancelImport();
}

} // namespace quillbrae
