/*
 * Holds one project's study workflow state in memory and drives text extraction and table and
 * figure discovery against the store. An extraction runs as a coroutine: it calls a supplied
 * extractor or the default service, stores the result, and hands any failure to a callback. That
 * callback is guarded by a QPointer, so the controller may be destroyed while the extraction runs.
 * Discovery first checks that every accepted document has current study text, then refreshes the
 * candidates of each current text and collects the table captions it could not read. Every setter
 * compares before it assigns and emits only on a real change.
 */
#include "Study/StudyWorkflowController.h"

#include "Foundation/BookmarkStore.h"
#include "Foundation/DocumentEntity.h"
#include "Platform/Text.h"
#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/StoreContext.h"
#include "Study/StudyArtifactReviewService.h"
#include "Study/StudyArtifactService.h"
#include "Study/StudyFailureDescription.h"
#include "Study/StudyWorkflowError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

namespace quillbrae {
namespace {

// The default extraction: the study text extraction service over the app's standard settings,
// through which the batch's folder bookmarks resolve.
QCoro::Task<DocumentTextArtifact> extractWithService(std::shared_ptr<DocumentEntity> document, StoreContext& context)
{
    // These locals live in the coroutine frame, so the bookmarks and the service stay alive while
    // the extraction task is awaited.
    QSettings defaults;
    const BookmarkStore bookmarks(defaults);
    const StudyArtifactService service(bookmarks);
    auto extracting = service.extractText(std::move(document), StudyWorkflowController::extractionVersion, context);
    co_return co_await extracting;
}

// Runs one extraction to its end and hands its failure, if any, to `finish`.
QCoro::Task<> runExtraction(std::shared_ptr<DocumentEntity> document, StoreContext& context,
                            StudyWorkflowController::Extractor extractor,
                            std::function<void(std::optional<QString>)> finish)
{
    // Stays empty when both the extraction and the storing succeed.
    std::optional<QString> failure;
    try {
        std::optional<DocumentTextArtifact> artifact;
        if (extractor) {
            // An extractor that throws before returning its task is caught here too, because the
            // call sits inside the try.
            auto extracting = extractor(document);
            artifact.emplace(co_await extracting);
        } else {
            auto extracting = extractWithService(document, context);
            artifact.emplace(co_await extracting);
        }
        // Runs only once text has been obtained. A failing store, such as refused writes, lands in
        // the same catch as an extraction failure.
        StudyArtifactService::storeArtifact(*artifact, document->id(), context);
    } catch (const std::exception& error) {
        failure = studyFailureDescription(error);
    } catch (...) {
        // Exceptions that are not std::exception still give the document a sentence.
        failure = StudyWorkflowController::tr("The operation couldn't be completed.");
    }
    // Called once, on success and failure alike, so the id always leaves extracting().
    finish(std::move(failure));
}

// Returns the artifacts of every document and every version; each caller filters them by isCurrent
// and document.
std::vector<std::shared_ptr<DocumentTextArtifactEntity>> allTextArtifacts(StoreContext& context)
{
    return context.fetchAll<DocumentTextArtifactEntity>();
}

} // namespace

StudyWorkflowController::StudyWorkflowController(QObject* parent) : QObject(parent)
{
}

// operator[] creates an empty QPointer for a new id. The QPointer becomes null once its controller
// is deleted, for example with the application object, and the next call then makes a new
// controller.
StudyWorkflowController& StudyWorkflowController::forProject(const QUuid& projectID)
{
    // Owned by the application object, so they go with it, before the statics do.
    static std::map<QUuid, QPointer<StudyWorkflowController>> controllers;
    QPointer<StudyWorkflowController>& controller = controllers[projectID];
    if (!controller)
        controller = new StudyWorkflowController(QCoreApplication::instance());
    return *controller;
}

std::optional<QString> StudyWorkflowController::documentError(const QUuid& documentID) const
{
    const auto entry = documentError_.find(documentID);
    if (entry == documentError_.end())
        return std::nullopt;
    return entry->second;
}

void StudyWorkflowController::setSynthesizing(bool value)
{
    // Returning early keeps an unchanged value silent; the digest test gets three changed()
    // signals from four calls for this reason.
    if (synthesizing_ == value)
        return;
    synthesizing_ = value;
    emit changed();
}

void StudyWorkflowController::setSynthesisResult(std::optional<StudySynthesisResult> value)
{
    if (synthesisResult_ == value)
        return;
    synthesisResult_ = std::move(value);
    emit changed();
}

void StudyWorkflowController::setSynthesisError(std::optional<QString> value)
{
    if (synthesisError_ == value)
        return;
    synthesisError_ = std::move(value);
    emit changed();
}

void StudyWorkflowController::setDiscoveryBlockReason(std::optional<QString> value)
{
    if (discoveryBlockReason_ == value)
        return;
    discoveryBlockReason_ = std::move(value);
    emit changed();
}

// Clears the old error at the start, so documentError() only reflects runs that ended after the
// latest start. This emits even when the id was already in flight.
void StudyWorkflowController::beginExtraction(const QUuid& documentID)
{
    extracting_.insert(documentID);
    documentError_.erase(documentID);
    emit changed();
}

void StudyWorkflowController::endExtraction(const QUuid& documentID, std::optional<QString> failure)
{
    // On success nothing is written, and the entry that beginExtraction erased stays gone.
    if (failure)
        documentError_[documentID] = std::move(*failure);
    // With overlapping runs, the first to end removes the id while others may still be running.
    extracting_.erase(documentID);
    emit changed();
}

QCoro::Task<> StudyWorkflowController::extractStudyText(std::shared_ptr<DocumentEntity> document, StoreContext& context,
                                                        Extractor extractor)
{
    // The id is read before the document is moved into runExtraction.
    const QUuid documentID = document->id();
    // Runs when extractStudyText is called, before the returned task is awaited.
    beginExtraction(documentID);
    // The controller may be gone by the time the extraction ends.
    QPointer<StudyWorkflowController> controller(this);
    auto finish = [controller, documentID](std::optional<QString> failure) {
        if (controller)
            controller->endExtraction(documentID, std::move(failure));
    };
    // The task is returned unawaited; the caller decides when it runs to its end.
    return runExtraction(std::move(document), context, std::move(extractor), std::move(finish));
}

std::set<QUuid> StudyWorkflowController::documentsMissingStudyText(const ResearchProject& project,
                                                                   StoreContext& context) const
{
    std::set<QUuid> missing;
    // Example: with accepted documents a and b, and a current text only for a, the result is {b}.
    // If the first query throws, the result is empty; if the second throws, it is {a, b}.
    try {
        for (const auto& document : acceptedDocuments(project, context))
            missing.insert(document->id());
    } catch (const std::exception&) {
        return {};
    }
    try {
        for (const auto& artifact : allTextArtifacts(context))
            if (artifact->isCurrent())
                missing.erase(artifact->documentID());
    } catch (const std::exception&) {
        // No current text counts: every accepted document lacks it.
    }
    return missing;
}

std::vector<std::shared_ptr<StudyArtifactCandidateEntity>>
StudyWorkflowController::discoverTablesAndFigures(const std::shared_ptr<ResearchProject>& project,
                                                  StoreContext& context)
{
    // Unlike in documentsMissingStudyText, a failing document lookup here propagates to the
    // caller.
    const auto documents = acceptedDocuments(*project, context);
    const std::set<QUuid> missing = documentsMissingStudyText(*project, context);
    if (!missing.empty()) {
        QStringList names;
        // Names follow the documents' order and keep only the file name, so "Trials/a.pdf" becomes
        // "a.pdf".
        for (const auto& document : documents)
            if (missing.contains(document->id()))
                names.push_back(QString::fromStdString(
                    std::filesystem::path(document->relativePath().toStdString()).filename().string()));
        const QString message = tr("Extract study text for %1 before discovering tables and figures.")
                                    .arg(names.join(QStringLiteral(", ")));
        // The reason is set before the throw, so views already show it when the caller catches.
        // This emits changed() at most once.
        setDiscoveryBlockReason(message);
        throw StudyWorkflowError::extractionRequired(message);
    }
    setDiscoveryBlockReason(std::nullopt);

    std::set<QUuid> documentIDs;
    for (const auto& document : documents)
        documentIDs.insert(document->id());
    auto artifacts = allTextArtifacts(context);
    // Keeps only current versions of this project's documents; texts of other documents are
    // ignored.
    std::erase_if(artifacts, [&](const auto& artifact) {
        return !artifact->isCurrent() || !documentIDs.contains(artifact->documentID());
    });

    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> candidates;
    std::map<QUuid, std::vector<StudyArtifactDiscoverer::UnreadTable>> unread;
    for (const auto& artifact : artifacts) {
        // upsertCandidates saves as it goes. If it throws for a later document, the earlier
        // candidates stay saved, and unreadTables_ keeps its previous value.
        auto refreshed = StudyArtifactReviewService::upsertCandidates(*artifact, project, context);
        candidates.insert(candidates.end(), refreshed.begin(), refreshed.end());
        auto passedOver =
            StudyArtifactDiscoverer().unreadTables(StudyArtifactService::decodeTextArtifact(*artifact), {});
        if (!passedOver.empty()) {
            auto& listed = unread[artifact->documentID()];
            listed.insert(listed.end(), passedOver.begin(), passedOver.end());
        }
    }
    // The map is replaced whole and announced only when it differs from the last discovery's.
    if (unread != unreadTables_) {
        unreadTables_ = std::move(unread);
        emit changed();
    }
    return candidates;
}

std::vector<StudyArtifactDiscoverer::UnreadTable> StudyWorkflowController::unreadTables(const QUuid& documentID) const
{
    const auto entry = unreadTables_.find(documentID);
    return entry == unreadTables_.end() ? std::vector<StudyArtifactDiscoverer::UnreadTable>() : entry->second;
}

bool StudyWorkflowController::isPageSelected(const PageTextSpan& span, const QUuid& artifactID) const
{
    // Spans match only when PageTextSpan's equality holds for all of them.
    return selection_ && selection_->artifactID == artifactID
        && std::ranges::find(selection_->spans, span) != selection_->spans.end();
}

void StudyWorkflowController::setPageSelected(bool selected, const PageTextSpan& span, const QUuid& artifactID)
{
    std::vector<PageTextSpan> spans;
    // Starting from empty for another artifact drops that artifact's selection. For example,
    // deselecting a span of artifact a while b is selected leaves no selection at all.
    if (selection_ && selection_->artifactID == artifactID)
        spans = selection_->spans;
    // Erasing before pushing keeps spans distinct. Re-selecting a span moves it behind others of
    // the same page: with {5,0,10} then {5,20,30}, re-selecting {5,0,10} puts it second.
    std::erase(spans, span);
    if (selected)
        spans.push_back(span);
    std::optional<SynthesisSelection> next;
    if (!spans.empty()) {
        std::ranges::stable_sort(spans, {}, &PageTextSpan::pageNumber);
        next = SynthesisSelection{.artifactID = artifactID, .spans = std::move(spans)};
    }
    // Re-selecting a page's only span, or deselecting a span that isn't there, gives an equal
    // selection and emits nothing.
    if (next == selection_)
        return;
    selection_ = std::move(next);
    // selectionChanged comes before changed, as the header promises.
    emit selectionChanged();
    emit changed();
}

std::vector<EvidencePreview> StudyWorkflowController::evidencePreviews(StoreContext& context,
                                                                       std::int64_t maximumCharacters) const
{
    // Without a selection, the store is not queried.
    if (!selection_)
        return {};
    try {
        const auto artifacts = allTextArtifacts(context);
        // Current or not: the selection keeps pointing into the version it was made in.
        const auto record = std::ranges::find(artifacts, selection_->artifactID, &DocumentTextArtifactEntity::id);
        if (record == artifacts.end())
            return {};
        // resolveEvidence applies the budget. A decode or lookup failure is caught below and gives
        // no previews.
        return StudyArtifactService::resolveEvidence(*selection_, StudyArtifactService::decodeTextArtifact(**record),
                                                     maximumCharacters);
    } catch (const std::exception&) {
        return {};
    }
}

QString StudyWorkflowController::formatPageTextBlocks(const std::vector<EvidencePreview>& previews)
{
    QStringList blocks;
    for (const EvidencePreview& preview : previews)
        blocks.push_back(tr("Page %1: %2")
                             .arg(QString::number(preview.pageNumber),
                                  QString::fromStdString(trimmedWhitespaceAndNewlines(preview.text))));
    return blocks.join(QStringLiteral("\n\n"));
}

// Takes the previews by value, so the task owns its input.
QCoro::Task<QString> StudyWorkflowController::pageTextBlocks(std::vector<EvidencePreview> previews)
{
    co_return formatPageTextBlocks(previews);
}

} // namespace quillbrae
