/*
 * Holds the review state shared by all cards: the first stored payload of each candidate, its edit
 * history, the error messages and uncommitted typing of its fields, and the focused candidate.
 * Field keys begin with the candidate id, so all entries of one candidate are found by prefix in
 * the ordered maps. Commits, undo, redo, reset, accept and reject go through
 * StudyArtifactReviewService to change the stored payload. A successful edit records the payload
 * before and after it in the history. Every outcome emits candidateChanged for the cards to
 * refresh, and failures outside a field emit failed with a sentence. Reset works only after
 * rememberOriginalPayload has stored an original.
 */
#include "DataWorkbench/CandidateReviewSession.h"

#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Research/StudyCandidateAcceptance.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreContext.h"
#include "Study/StudyArtifactReviewError.h"
#include "Study/StudyArtifactReviewService.h"

#include "Platform/JSONTextWriter.h"
#include "Tabular/TabularDataset.h"
#include "Tabular/TabularDatasetError.h"

#include <QCoreApplication>

namespace quillbrae {
namespace {

// Gives the free functions below tr() under the context CandidateReview.
class Texts {
    Q_DECLARE_TR_FUNCTIONS(CandidateReview)
};

// A store failure gives no payload, and callers then skip recording history or stepping it.
std::optional<QByteArray> storedPayload(const StudyArtifactCandidateEntity& candidate)
{
    try {
        return candidate.payloadData();
    } catch (const ObjectStoreError&) {
        return std::nullopt;
    }
}

std::optional<TabularDataset> decodedTable(const StudyArtifactCandidateEntity& candidate)
{
    try {
        return StudyArtifactReviewService::decodePayload(candidate);
    } catch (const StudyArtifactReviewError&) {
        return std::nullopt;
    }
}

// The sign is checked before the unsigned compare, which would otherwise turn -1 into a huge index
// that passes.
bool isWithin(std::int64_t index, std::size_t count)
{
    return index >= 0 && static_cast<std::uint64_t>(index) < count;
}

QString valueText(const TabularValue& value)
{
    switch (value.kind()) {
    case TabularValue::Kind::string:
        return QString::fromStdString(value.stringValue());
    case TabularValue::Kind::integer:
        return QString::number(value.integerValue());
    case TabularValue::Kind::double_:
        // The shortest text that reads back to the same value, "3.0" for a whole number.
        return QString::fromStdString(JSONTextWriter::numberText(value.doubleValue()));
    case TabularValue::Kind::boolean:
        return value.booleanValue() ? QStringLiteral("true") : QStringLiteral("false");
    // A null value shows as an empty field.
    case TabularValue::Kind::null:
        break;
    }
    return {};
}

QString cellTypeHint(TabularType type)
{
    switch (type) {
    case TabularType::integer:
        return Texts::tr("Enter a whole number, such as 12 or -5, or leave the cell empty.");
    case TabularType::double_:
        return Texts::tr("Enter a number, such as 1.5, or leave the cell empty.");
    case TabularType::boolean:
        return Texts::tr("Enter true, false, yes, no, 1 or 0, or leave the cell empty.");
    // A string column accepts any text, so it gets only the general sentence.
    case TabularType::string:
        break;
    }
    return Texts::tr("This value doesn’t fit the column.");
}

// The id without braces, uppercased, is the prefix shared by all of a candidate's field keys.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

CandidateReviewSession::CandidateReviewSession(StoreContext& context, QObject* parent)
    : QObject(parent), context_(context)
{
}

QString CandidateReviewSession::fieldErrorKey(const StudyArtifactCandidateEntity& candidate,
                                              std::optional<std::int64_t> row, std::int64_t column)
{
    // For example, the header of column 2 gets "ID-header-2" and row 0 of column 2 gets "ID-0-2",
    // where ID is the text from idText.
    return idText(candidate.id()) + QLatin1Char('-') + (row ? QString::number(*row) : QStringLiteral("header"))
        + QLatin1Char('-') + QString::number(column);
}

QString CandidateReviewSession::failureDescription(const std::exception& failure, std::optional<TabularType> columnType)
{
    // Only commitCellEdit passes a column type, turning an invalid cell into a hint about what the
    // column expects.
    if (const auto* review = dynamic_cast<const StudyArtifactReviewError*>(&failure)) {
        using Kind = StudyArtifactReviewError::Kind;
        switch (review->kind()) {
        case Kind::invalidPayload:
            return Texts::tr("The table payload is invalid.");
        case Kind::invalidColumn:
            return Texts::tr("This column is no longer part of the table.");
        case Kind::invalidCell:
            if (columnType)
                return cellTypeHint(*columnType);
            return Texts::tr("This cell is no longer part of the table.");
        case Kind::invalidReview:
            return Texts::tr("Resolve the table’s issues before accepting it.");
        case Kind::notPending:
            return Texts::tr("This item has already been reviewed.");
        case Kind::missingProject:
            return Texts::tr("This table no longer belongs to a project.");
        }
    }
    if (const auto* table = dynamic_cast<const TabularDatasetError*>(&failure)) {
        switch (table->kind()) {
        case TabularDatasetError::Kind::incompatibleValue:
            // The only value a column's own reading makes and the table still refuses.
            return Texts::tr("Enter a finite number; “nan” and “inf” are not values of a table.");
        case TabularDatasetError::Kind::emptyColumnName:
            return Texts::tr("Header cannot be empty.");
        case TabularDatasetError::Kind::duplicateColumn:
            return Texts::tr("Header names must be unique.");
        // A row width failure and anything not matched here use the general wording.
        case TabularDatasetError::Kind::rowWidth:
            break;
        }
    }
    return localizedDescription(failure);
}

QString CandidateReviewSession::documentTitle(const StudyArtifactCandidateEntity& candidate) const
{
    // A candidate without a project, or any failure while listing its accepted documents, leaves
    // the title empty.
    if (!candidate.project())
        return {};
    try {
        for (const auto& document : acceptedDocuments(*candidate.project(), context_))
            if (document->id() == candidate.documentID())
                return document->extractedTitle().value_or(QString());
    } catch (const std::exception&) {
        // Unnamed, as a document no longer in the project.
    }
    return {};
}

void CandidateReviewSession::rememberOriginalPayload(const StudyArtifactCandidateEntity& candidate)
{
    // Only the first call per candidate stores the original and clears the history, so showing a
    // card again keeps its history. If the payload cannot be read, the history is still cleared
    // but reset stays unavailable.
    if (originalCandidatePayloads_.contains(candidate.id()))
        return;
    if (const std::optional<QByteArray> payload = storedPayload(candidate))
        originalCandidatePayloads_[candidate.id()] = *payload;
    editHistories_[candidate.id()] = {};
    emit candidateChanged(candidate.id());
}

void CandidateReviewSession::setFocusedCandidateID(std::optional<QUuid> id)
{
    // Emits only on a real change, so repeated focus events do not make every card redo its
    // shortcuts.
    if (focusedCandidateID_ == id)
        return;
    focusedCandidateID_ = id;
    emit focusedCandidateChanged();
}

QString CandidateReviewSession::headerText(const StudyArtifactCandidateEntity& candidate, std::int64_t column)
{
    // Decodes the stored payload anew on each call, and gives an empty string for an undecodable
    // table or an out-of-range column.
    const std::optional<TabularDataset> table = decodedTable(candidate);
    if (!table || !isWithin(column, table->columns().size()))
        return {};
    return QString::fromStdString(table->columns()[static_cast<std::size_t>(column)].name);
}

QString CandidateReviewSession::cellText(const StudyArtifactCandidateEntity& candidate, std::int64_t row,
                                         std::int64_t column, const TabularDataset* builtFrom)
{
    std::optional<TabularDataset> table = decodedTable(candidate);
    // The card's built table stands in only when the stored payload does not decode.
    if (!table && builtFrom)
        table = *builtFrom;
    if (!table || !isWithin(row, table->rowCount()) || !isWithin(column, table->columns().size()))
        return {};
    return valueText(table->value(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
}

void CandidateReviewSession::commitHeaderEdit(const QString& text, const Candidate& candidate, std::int64_t column)
{
    const QString key = fieldErrorKey(*candidate, std::nullopt, column);
    // The header is checked before anything is stored, so a rejected name leaves the payload and
    // history unchanged.
    if (const auto issue = StudyArtifactReviewService::headerValidationMessage(text, column, *candidate)) {
        editFailed(*candidate, key, issue->message);
        return;
    }
    // The payload is read before the update, so the history can step back to it.
    const std::optional<QByteArray> previous = storedPayload(*candidate);
    try {
        StudyArtifactReviewService::updateHeader(text, column, *candidate, context_);
    } catch (const std::exception& failure) {
        editFailed(*candidate, key, failureDescription(failure));
        return;
    }
    editSucceeded(*candidate, key, previous);
}

void CandidateReviewSession::commitCellEdit(const QString& text, const Candidate& candidate, std::int64_t row,
                                            std::int64_t column)
{
    const QString key = fieldErrorKey(*candidate, row, column);
    const std::optional<QByteArray> previous = storedPayload(*candidate);
    // The column type is taken before the update, from the stored table, for the hint given if the
    // cell is refused.
    std::optional<TabularType> columnType;
    if (const std::optional<TabularDataset> table = decodedTable(*candidate);
        table && isWithin(column, table->columns().size()))
        columnType = table->columns()[static_cast<std::size_t>(column)].type;
    try {
        StudyArtifactReviewService::updateCell(text, row, column, *candidate, context_);
    } catch (const std::exception& failure) {
        editFailed(*candidate, key, failureDescription(failure, columnType));
        return;
    }
    editSucceeded(*candidate, key, previous);
}

void CandidateReviewSession::editSucceeded(const StudyArtifactCandidateEntity& candidate, const QString& key,
                                           const std::optional<QByteArray>& previousPayload)
{
    recordEdit(candidate, previousPayload);
    // The error and the buffer are erased, so the field shows the stored value on the next
    // refresh.
    fieldErrors_.erase(key);
    fieldBuffers_.erase(key);
    emit candidateChanged(candidate.id());
}

void CandidateReviewSession::editFailed(const StudyArtifactCandidateEntity& candidate, const QString& key,
                                        const QString& message)
{
    // The buffer is left in place, so the field keeps the refused text for the user to correct.
    fieldErrors_[key] = message;
    emit candidateChanged(candidate.id());
}

void CandidateReviewSession::recordEdit(const StudyArtifactCandidateEntity& candidate,
                                        const std::optional<QByteArray>& previousPayload)
{
    const std::optional<QByteArray> current = storedPayload(candidate);
    // Both payloads are needed to record a step; if either read failed, the edit is stored but
    // cannot be undone.
    if (!previousPayload || !current)
        return;
    StudyArtifactEditHistory& history = editHistories_[candidate.id()];
    history.record(previousPayload, current);
}

template <class Step>
void CandidateReviewSession::stepHistory(const Candidate& candidate, Step step)
{
    const auto entry = editHistories_.find(candidate->id());
    if (entry == editHistories_.end())
        return;
    // The step works on a copy, so a failed restore leaves the stored history as it was; the copy
    // replaces it only after the restore succeeds.
    StudyArtifactEditHistory history = entry->second;
    const std::optional<QByteArray> current = storedPayload(*candidate);
    if (!current)
        return;
    // The step gives the payload to restore, or nothing when there is no step in that direction.
    const std::optional<QByteArray> snapshot = step(history, *current);
    if (!snapshot)
        return;
    try {
        StudyArtifactReviewService::restorePayload(*snapshot, *candidate, context_);
    } catch (const std::exception& failure) {
        emit failed(failureDescription(failure));
        emit candidateChanged(candidate->id());
        return;
    }
    editHistories_[candidate->id()] = std::move(history);
    emit candidateChanged(candidate->id());
}

void CandidateReviewSession::undoEdit(const Candidate& candidate)
{
    stepHistory(candidate,
                [](StudyArtifactEditHistory& history, const QByteArray& current) { return history.undo(current); });
}

void CandidateReviewSession::redoEdit(const Candidate& candidate)
{
    stepHistory(candidate,
                [](StudyArtifactEditHistory& history, const QByteArray& current) { return history.redo(current); });
}

void CandidateReviewSession::resetEdits(const Candidate& candidate)
{
    const auto original = originalCandidatePayloads_.find(candidate->id());
    if (original == originalCandidatePayloads_.end())
        return;
    try {
        StudyArtifactReviewService::restorePayload(original->second, *candidate, context_);
    } catch (const std::exception& failure) {
        emit failed(failureDescription(failure));
        emit candidateChanged(candidate->id());
        return;
    }
    // After a reset the history is empty and every error and buffer of the candidate is gone.
    editHistories_[candidate->id()] = {};
    removeFieldState(*candidate);
    emit candidateChanged(candidate->id());
}

void CandidateReviewSession::removeFieldState(const StudyArtifactCandidateEntity& candidate)
{
    const QString prefix = idText(candidate.id());
    // Both maps use the same keys, so one prefix test clears a candidate's entries from each.
    for (auto* fields : {&fieldErrors_, &fieldBuffers_})
        std::erase_if(*fields, [&prefix](const auto& entry) { return entry.first.startsWith(prefix); });
}

bool CandidateReviewSession::canUndo(const StudyArtifactCandidateEntity& candidate) const
{
    const auto entry = editHistories_.find(candidate.id());
    return entry != editHistories_.end() && !entry->second.undoStack.empty();
}

bool CandidateReviewSession::canRedo(const StudyArtifactCandidateEntity& candidate) const
{
    const auto entry = editHistories_.find(candidate.id());
    return entry != editHistories_.end() && !entry->second.redoStack.empty();
}

bool CandidateReviewSession::canReset(const StudyArtifactCandidateEntity& candidate) const
{
    return originalCandidatePayloads_.contains(candidate.id());
}

bool CandidateReviewSession::canAccept(const StudyArtifactCandidateEntity& candidate) const
{
    // Acceptance weighs whether any field error exists, alongside a check that the table has no
    // validation issues.
    return canAcceptCandidate(candidate, hasFieldErrors(candidate), [](const StudyArtifactCandidateEntity& table) {
        return StudyArtifactReviewService::validationIssues(table).empty();
    });
}

void CandidateReviewSession::acceptCandidate(const Candidate& candidate)
{
    try {
        StudyArtifactReviewService::accept(*candidate, context_, StudyArtifactReviewService::saveContext);
    } catch (const std::exception& failure) {
        emit failed(failureDescription(failure));
    }
    // candidateChanged is emitted after success and failure alike, so the card shows the state the
    // store now holds.
    emit candidateChanged(candidate->id());
}

void CandidateReviewSession::rejectCandidate(const Candidate& candidate)
{
    try {
        StudyArtifactReviewService::reject(*candidate, context_);
    } catch (const std::exception& failure) {
        emit failed(failureDescription(failure));
    }
    emit candidateChanged(candidate->id());
}

std::vector<std::pair<QString, QString>>
CandidateReviewSession::fieldErrors(const StudyArtifactCandidateEntity& candidate) const
{
    const QString prefix = idText(candidate.id());
    std::vector<std::pair<QString, QString>> errors;
    // In the ordered map, lower_bound of the prefix is the candidate's first key, and its keys run
    // on until one no longer starts with it.
    for (auto entry = fieldErrors_.lower_bound(prefix); entry != fieldErrors_.end() && entry->first.startsWith(prefix);
         ++entry)
        errors.emplace_back(entry->first, entry->second);
    return errors;
}

bool CandidateReviewSession::hasFieldErrors(const StudyArtifactCandidateEntity& candidate) const
{
    const QString prefix = idText(candidate.id());
    const auto entry = fieldErrors_.lower_bound(prefix);
    // Looks at only the first key at or after the prefix.
    return entry != fieldErrors_.end() && entry->first.startsWith(prefix);
}

std::optional<QString> CandidateReviewSession::bufferedText(const QString& key) const
{
    const auto entry = fieldBuffers_.find(key);
    if (entry == fieldBuffers_.end())
        return std::nullopt;
    return entry->second;
}

void CandidateReviewSession::setBufferedText(const QString& key, const QString& text)
{
    // Overwrites any earlier buffer of the same field.
    fieldBuffers_[key] = text;
}

} // namespace quillbrae
