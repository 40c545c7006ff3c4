#include "Library/InventoryViewModel.h"

#include "Foundation/AppSettings.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/FailureDescription.h"
#include "Library/DocumentBibliography.h"
#include "Library/ExportFile.h"
#include "Library/InventoryTexts.h"
#include "Resolution/EnrichmentCoordinator.h"
#include "Resolution/ReviewCoordinator.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"

#include "Platform/Cancellation.h"

#include <QTimer>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

namespace quillbrae {
namespace {

const QString kDocumentEntityName = QStringLiteral("DocumentEntity");
const QString kBatchEntityName = QStringLiteral("BatchEntity");

NamingTemplate namingTemplateOf(const AppSettings& settings)
{
    return NamingTemplate::fromRawValue(settings.namingTemplateRawValue().toStdString())
        .value_or(NamingTemplate::defaultTemplate());
}

// BatchBoundTaskController cancels only a run bound to a batch other than the one named; no batch
// has the null id, so naming it cancels whatever run the controller holds.
void cancelHeldRun(BatchBoundTaskController& controller)
{
    controller.cancel(QUuid());
}

} // namespace

InventoryViewModel::RunFlag::RunFlag(QPointer<InventoryViewModel> model, bool InventoryViewModel::*flag)
    : model_(std::move(model)), flag_(flag)
{
    if (model_)
        model_->setFlag(flag_, true);
}

InventoryViewModel::RunFlag::~RunFlag()
{
    if (model_)
        model_->setFlag(flag_, false);
}

InventoryViewModel::InventoryViewModel(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                                       InventoryEnvironment environment, QObject* parent)
    : QObject(parent), batch_(std::move(batch)), onOpenReviewQueue_(std::move(onOpenReviewQueue)),
      environment_(std::move(environment)), likelyDuplicates_([this](int) { emit changed(); })
{
    connect(&environment_.storeChanges, &StoreChangeNotifier::entitiesChanged, this,
            [this](const QString& entityTypeName) {
                if (entityTypeName == kDocumentEntityName || entityTypeName == kBatchEntityName)
                    scheduleRefresh();
            });
    for (BatchBoundTaskController* controller : {&enrichmentController_, &resolutionController_}) {
        connect(controller, &BatchBoundTaskController::runFailed, this,
                [this](QUuid, const QString& description) { setErrorMessage(description); });
    }
    refresh();
}

InventoryViewModel::~InventoryViewModel()
{
    cancelHeldRun(enrichmentController_);
    cancelHeldRun(resolutionController_);
}

void InventoryViewModel::setBatch(std::shared_ptr<BatchEntity> batch)
{
    batch_ = std::move(batch);
    enrichmentController_.cancel(batch_->id());
    resolutionController_.cancel(batch_->id());
    refresh();
}

void InventoryViewModel::refresh()
{
    refreshScheduled_ = false;
    Documents documents;
    try {
        documents = batch_->documents();
    } catch (const ObjectStoreError& error) {
        setErrorMessage(localizedDescription(error));
    }
    documents_ = InventoryDocuments(std::move(documents), batch_->skippedFileCount(), documents_);

    std::vector<DocumentBibliography> bibliographies;
    bibliographies.reserve(documents_.all().size());
    for (const auto& document : documents_.all()) {
        if (!document->excludedFromLibrary())
            bibliographies.push_back(bibliographyOf(*document));
    }
    likelyDuplicates_.recount(std::move(bibliographies));

    updateVisibleDocuments();
    emit changed();
}

void InventoryViewModel::scheduleRefresh()
{
    if (std::exchange(refreshScheduled_, true))
        return;
    // One save announces each entity type it changed; the batch is read once for all of them.
    QTimer::singleShot(0, this, [this] {
        if (refreshScheduled_)
            refresh();
    });
}

void InventoryViewModel::updateVisibleDocuments()
{
    visible_ = documents_.visible(showOnlyNeedsAttention_, trimmedSearchText(), sortOrder_);
    emit visibleDocumentsChanged();
}

void InventoryViewModel::setFlag(bool InventoryViewModel::*flag, bool value)
{
    if (this->*flag == value)
        return;
    this->*flag = value;
    emit changed();
}

void InventoryViewModel::setSummary(QString text, ResultTone tone)
{
    summary_ = std::move(text);
    summaryTone_ = tone;
    emit changed();
}

QString InventoryViewModel::lookupProgressText(bool atItsEnd) const
{
    return InventoryTexts::checkingCatalogs(atItsEnd ? lookupsTotal_ : lookupsCompleted_, lookupsTotal_);
}

void InventoryViewModel::setErrorMessage(QString text)
{
    errorMessage_ = std::move(text);
    emit changed();
}

void InventoryViewModel::dismissError()
{
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

InventoryViewModel::Documents InventoryViewModel::selectedDocuments() const
{
    Documents selected;
    for (const auto& document : documents_.all()) {
        if (selection_.contains(document->id()))
            selected.push_back(document);
    }
    return selected;
}

bool InventoryViewModel::showsModelNote() const
{
    return !dismissedModelNote_ && environment_.modelStatus() != FoundationModelGate::Status::ready;
}

// The header.

void InventoryViewModel::setBatchName(const QString& name)
{
    batch_->setName(name);
}

void InventoryViewModel::saveBatchName()
{
    if (!environment_.context.hasChanges())
        return;
    saveDecision([this] { environment_.context.save(); });
}

InventoryViewModel::Control InventoryViewModel::renameControl() const
{
    return {environment_.sheets.offersRename() && !isBusy() && acceptedCount() > 0,
            InventoryTexts::renameHelp(acceptedCount())};
}

InventoryViewModel::Control InventoryViewModel::consolidateControl() const
{
    return {environment_.sheets.offersConsolidation() && !isBusy() && acceptedCount() > 0,
            InventoryTexts::consolidateHelp(acceptedCount())};
}

InventoryViewModel::Control InventoryViewModel::resolveControl() const
{
    return {!isBusy() && needsReviewCount() > 0, InventoryTexts::resolveHelp(needsReviewCount())};
}

InventoryViewModel::Control InventoryViewModel::exportControl() const
{
    return {environment_.sheets.offersExport() && acceptedCount() > 0, InventoryTexts::exportHelp(acceptedCount())};
}

QString InventoryViewModel::moreHelp() const
{
    return InventoryTexts::moreHelp(environment_.settings.allowOnlineLookups());
}

bool InventoryViewModel::canRerunLookups() const
{
    return !isBusy() && environment_.settings.allowOnlineLookups();
}

void InventoryViewModel::requestRename()
{
    if (renameControl().isEnabled)
        setFlag(&InventoryViewModel::showRenameSheet_, true);
}

void InventoryViewModel::requestConsolidation()
{
    if (consolidateControl().isEnabled)
        setFlag(&InventoryViewModel::showConsolidateSheet_, true);
}

void InventoryViewModel::requestResolution()
{
    if (resolveControl().isEnabled)
        setFlag(&InventoryViewModel::showRemoteConsent_, true);
}

void InventoryViewModel::rerunLookups()
{
    // Nothing goes to the catalogs while online lookups are off, however the run is asked for.
    if (!environment_.settings.allowOnlineLookups())
        return;
    enrichmentController_.start(batch_->id(),
                                [model = QPointer(this), &context = environment_.context,
                                 catalogs = environment_.catalogs, batch = batch_](std::stop_token stopToken) {
                                    return runCatalogLookups(model, context, catalogs, batch, std::move(stopToken));
                                });
}

void InventoryViewModel::cancelLookup()
{
    cancelHeldRun(enrichmentController_);
}

void InventoryViewModel::stopResolution()
{
    cancelHeldRun(resolutionController_);
}

QCoro::Task<> InventoryViewModel::exportAccepted(CitationExportFormat format)
{
    std::vector<Citation> citations;
    for (const auto& document : acceptedBatchDocuments())
        citations.push_back(document->citation());
    return runExport(QPointer(this), environment_.sheets, environment_.fileOperations, batch_->name(), format,
                     std::move(citations));
}

QCoro::Task<> InventoryViewModel::runExport(QPointer<InventoryViewModel> model, InventorySheets sheets,
                                            std::shared_ptr<FileOperations> files, QString suggestedName,
                                            CitationExportFormat format, std::vector<Citation> citations)
{
    const CitationExportOutcome outcome = co_await exportCitations(
        sheets.chooseExportDestination, std::move(suggestedName), format, std::move(citations), std::move(files));
    // Nobody awaits the export but the screen, which shows how it ended, if it is still there.
    if (!model)
        co_return;
    if (outcome.errorMessage)
        model->setErrorMessage(*outcome.errorMessage);
    else if (outcome.writtenFileName)
        model->setSummary(InventoryTexts::exported(format, *outcome.writtenFileName));
}

// The summary filter bar and the note.

InventoryViewModel::Control InventoryViewModel::needsAttentionControl() const
{
    return {needsReviewCount() > 0 || showOnlyNeedsAttention_,
            InventoryTexts::needsAttentionHelp(showOnlyNeedsAttention_)};
}

void InventoryViewModel::toggleNeedsAttention()
{
    showOnlyNeedsAttention_ = !showOnlyNeedsAttention_;
    updateVisibleDocuments();
    emit changed();
}

void InventoryViewModel::showAllDocuments()
{
    if (!showOnlyNeedsAttention_)
        return;
    toggleNeedsAttention();
}

void InventoryViewModel::requestDuplicates()
{
    if (offersDuplicates())
        setFlag(&InventoryViewModel::showDuplicatesSheet_, true);
}

void InventoryViewModel::dismissModelNote()
{
    setFlag(&InventoryViewModel::dismissedModelNote_, true);
}

void InventoryViewModel::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    updateVisibleDocuments();
    emit changed();
}

QString InventoryViewModel::trimmedSearchText() const
{
    const auto isBlank = [](QChar character) { return character == u' ' || character == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = searchText_.size();
    while (begin < end && isBlank(searchText_[begin]))
        ++begin;
    while (end > begin && isBlank(searchText_[end - 1]))
        --end;
    return searchText_.mid(begin, end - begin);
}

// The selection bar, the table and its menu.

InventoryViewModel::DecisionChoices InventoryViewModel::choicesFor(const Documents& documents)
{
    const bool dismissedAmongThem =
        std::ranges::any_of(documents, [](const auto& document) { return document->excludedFromLibrary(); });
    return {!documents.empty(), !documents.empty(), dismissedAmongThem, documents.size() == 1};
}

std::optional<QString> InventoryViewModel::resultCountText() const
{
    if (trimmedSearchText().isEmpty())
        return std::nullopt;
    return InventoryTexts::resultCount(int(visible_.size()));
}

void InventoryViewModel::setSelection(QSet<QUuid> selection)
{
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    emit selectionChanged();
    emit changed();
}

void InventoryViewModel::setSortOrder(std::optional<InventorySortOrder> sortOrder)
{
    if (sortOrder == sortOrder_)
        return;
    sortOrder_ = sortOrder;
    updateVisibleDocuments();
    emit changed();
}

void InventoryViewModel::saveDecision(const std::function<void()>& decide)
{
    try {
        decide();
    } catch (const ObjectStoreError& error) {
        // The context rolled back what the failed save held; the documents show that again.
        setErrorMessage(localizedDescription(error));
    }
    refresh();
}

void InventoryViewModel::acceptDocuments(const Documents& documents)
{
    if (documents.empty())
        return;
    saveDecision([&] { ReviewCoordinator::accept(documents, environment_.context); });
}

void InventoryViewModel::dismissDocuments(const Documents& documents)
{
    if (documents.empty())
        return;
    saveDecision([&] { ReviewCoordinator::setExcluded(documents, true, environment_.context); });
}

void InventoryViewModel::reinstateDocuments(const Documents& documents)
{
    if (documents.empty())
        return;
    saveDecision([&] { ReviewCoordinator::setExcluded(documents, false, environment_.context); });
}

void InventoryViewModel::openEditor(const Documents& documents)
{
    if (documents.empty())
        return;
    reviewingDocument_ = documents.front();
    emit changed();
}

void InventoryViewModel::acceptAllVerified()
{
    saveDecision([this] {
        const int accepted = ReviewCoordinator::acceptVerified(documents_.all(), environment_.context);
        if (accepted > 0)
            setSummary(InventoryTexts::acceptedVerified(accepted));
        else
            setSummary(InventoryTexts::noVerifiedWaiting(), ResultTone::neutral);
    });
}

void InventoryViewModel::selectAllVisible()
{
    QSet<QUuid> all;
    all.reserve(qsizetype(visible_.size()));
    for (const auto& document : visible_)
        all.insert(document->id());
    setSelection(std::move(all));
}

void InventoryViewModel::clearSelection()
{
    setSelection({});
}

InventoryViewModel::Documents InventoryViewModel::menuTargets(const QSet<QUuid>& ids) const
{
    Documents targets;
    for (const auto& document : visible_) {
        if (ids.contains(document->id()))
            targets.push_back(document);
    }
    return targets;
}

void InventoryViewModel::openDoubleClickedRow(const QSet<QUuid>& ids)
{
    if (ids.size() != 1)
        return;
    if (auto document = documents_.find(*ids.begin())) {
        reviewingDocument_ = std::move(document);
        emit changed();
    }
}

// The sheets and the alert.

void InventoryViewModel::editorClosed()
{
    reviewingDocument_.reset();
    // The editor leaves unsaved edits in the document when it is closed without a decision.
    refresh();
}

void InventoryViewModel::renameSheetClosed()
{
    setFlag(&InventoryViewModel::showRenameSheet_, false);
}

void InventoryViewModel::duplicatesSheetClosed()
{
    setFlag(&InventoryViewModel::showDuplicatesSheet_, false);
}

void InventoryViewModel::resolveSheetClosed()
{
    setFlag(&InventoryViewModel::showRemoteConsent_, false);
}

void InventoryViewModel::consolidateSheetClosed()
{
    setFlag(&InventoryViewModel::showConsolidateSheet_, false);
}

std::vector<ResolutionPipeline::StageReadiness> InventoryViewModel::resolutionStages() const
{
    return environment_.makePipeline(environment_.context, environment_.settings).readiness();
}

RenameSheetRequest InventoryViewModel::renameSheetRequest()
{
    QPointer model(this);
    return {batch_, &environment_.settings,
            [model](int count) {
                if (model)
                    model->onDone(count);
            },
            [model](int count) {
                if (model)
                    model->onUndo(count);
            }};
}

ConsolidateSheetRequest InventoryViewModel::consolidateSheetRequest()
{
    QPointer model(this);
    return {batch_, namingTemplateOf(environment_.settings), environment_.settings.folderSchemeRawValue(),
            [model] {
                if (model)
                    model->onReviewFirst();
            },
            [model] {
                if (model)
                    model->onConfirm();
            }};
}

void InventoryViewModel::onDone(int count)
{
    showRenameSheet_ = false;
    setSummary(InventoryTexts::renamedInPlace(count));
}

void InventoryViewModel::onUndo(int count)
{
    setSummary(InventoryTexts::restoredFilenames(count));
}

void InventoryViewModel::onResolve()
{
    resolutionController_.start(
        batch_->id(),
        [model = QPointer(this), makePipeline = environment_.makePipeline, &context = environment_.context,
         &settings = environment_.settings, batch = batch_](std::stop_token stopToken) {
            // Built from the settings as they are now, when the run starts.
            return resolveRemainingDocuments(model, makePipeline(context, settings), batch, std::move(stopToken));
        });
}

void InventoryViewModel::onReviewFirst()
{
    if (!showOnlyNeedsAttention_)
        toggleNeedsAttention();
    if (onOpenReviewQueue_)
        onOpenReviewQueue_();
}

void InventoryViewModel::onConfirm()
{
    // Held by nobody: the run goes on to its end even when the screen goes away.
    consolidateAccepted();
}

QCoro::Task<> InventoryViewModel::consolidateAccepted()
{
    return runConsolidation(QPointer(this), environment_.sheets, batch_, environment_.settings);
}

QCoro::Task<> InventoryViewModel::runConsolidation(QPointer<InventoryViewModel> model, InventorySheets sheets,
                                                   std::shared_ptr<BatchEntity> batch, AppSettings& settings)
{
    const RunFlag running(model, &InventoryViewModel::isConsolidating_);
    try {
        auto choosing = sheets.chooseConsolidationFolder(batch);
        if (!co_await choosing)
            co_return;
        auto consolidating = sheets.consolidate({batch, namingTemplateOf(settings), settings.folderSchemeRawValue()});
        const std::vector<ConsolidationResult> results = co_await consolidating;
        int copied = 0;
        int collapsed = 0;
        int present = 0;
        int failed = 0;
        for (const ConsolidationResult& result : results) {
            switch (result.outcome.kind) {
            case ConsolidationResult::Outcome::Kind::copied:
                ++copied;
                break;
            case ConsolidationResult::Outcome::Kind::skippedDuplicate:
                ++collapsed;
                break;
            case ConsolidationResult::Outcome::Kind::skippedExisting:
                ++present;
                break;
            case ConsolidationResult::Outcome::Kind::failed:
            case ConsolidationResult::Outcome::Kind::cancelled:
                // A copy that was not made is counted as failed: it remains to be retried.
                ++failed;
                break;
            }
        }
        if (!model)
            co_return;
        model->setSummary(InventoryTexts::consolidated(copied, collapsed, present, failed),
                          failed > 0 ? ResultTone::failure : ResultTone::success);
        if (failed > 0)
            model->setErrorMessage(InventoryTexts::consolidationFailures(failed));
    } catch (const std::exception& error) {
        // Nobody awaits this run but the screen, which shows its failure here.
        if (model)
            model->setErrorMessage(localizedDescription(error));
    }
}

// The runs.

QCoro::Task<> InventoryViewModel::runCatalogLookups(QPointer<InventoryViewModel> model, StoreContext& context,
                                                    CatalogClients catalogs, std::shared_ptr<BatchEntity> batch,
                                                    std::stop_token stopToken)
{
    const RunFlag running(model, &InventoryViewModel::isEnriching_);
    if (model) {
        model->enrichmentProgress_ = 0;
        model->lookupsCompleted_ = 0;
        model->lookupsTotal_ = 0;
        emit model->changed();
    }
    EnrichmentCoordinator coordinator(context, std::move(catalogs));
    const auto progress = [model](int completed, int total) {
        if (model)
            model->updateLookupProgress(completed, total);
    };
    // Any other failure ends the run in its controller, which reports it through runFailed.
    try {
        auto enriching = coordinator.enrich(std::move(batch), progress, std::move(stopToken));
        const EnrichmentCoordinator::Result result = co_await enriching;
        if (!model)
            co_return;
        // A run whose requests failed is no confirmation, whatever it could confirm before.
        if (result.notLookedUp > 0)
            model->setSummary(InventoryTexts::catalogsNotReached(result.confirmed, result.notLookedUp),
                              ResultTone::failure);
        else
            model->setSummary(InventoryTexts::confirmedAgainstCatalogs(result.confirmed));
    } catch (const CancellationError&) {
        if (model)
            model->setSummary(InventoryTexts::lookupCancelled(), ResultTone::neutral);
    }
}

void InventoryViewModel::updateLookupProgress(int completed, int total)
{
    const double fraction = total == 0 ? 1.0 : double(completed) / double(total);
    if (fraction <= enrichmentProgress_ && total == lookupsTotal_)
        return;
    enrichmentProgress_ = std::max(enrichmentProgress_, fraction);
    lookupsCompleted_ = std::max(lookupsCompleted_, completed);
    lookupsTotal_ = total;
    emit changed();
}

QCoro::Task<> InventoryViewModel::resolveRemainingDocuments(QPointer<InventoryViewModel> model,
                                                            ResolutionPipeline pipeline,
                                                            std::shared_ptr<BatchEntity> batch,
                                                            std::stop_token stopToken)
{
    const RunFlag running(model, &InventoryViewModel::isResolvingRemote_);
    // Any other failure ends the run in its controller, which reports it through runFailed.
    try {
        auto resolving = pipeline.run(std::move(batch), std::move(stopToken));
        const std::vector<ResolutionPipeline::StageOutcome> outcomes = co_await resolving;
        if (!model)
            co_return;
        const int identified = std::accumulate(outcomes.begin(), outcomes.end(), 0, [](int sum, const auto& outcome) {
            return sum + outcome.resolvedCount;
        });
        if (identified > 0)
            model->setSummary(InventoryTexts::identifiedMore(identified));
        else
            model->setSummary(InventoryTexts::identifiedNone(), ResultTone::failure);
        const auto failed = ResolutionPipeline::failedOutcomes(outcomes);
        if (!failed.empty())
            model->setErrorMessage(failed.front().status.text);
    } catch (const CancellationError&) {
        if (model)
            model->setSummary(InventoryTexts::resolutionStopped(), ResultTone::neutral);
    }
}

} // namespace quillbrae
