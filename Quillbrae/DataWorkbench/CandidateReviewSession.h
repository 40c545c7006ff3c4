#pragma once

#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "Study/StudyArtifactEditHistory.h"

#include "Tabular/TabularColumn.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillbrae {

class StoreContext;
class TabularDataset;

// The review of a project's table and figure candidates in its data workbench, without widgets:
// what each card's fields show, the edits they store, the undo, redo and reset of those edits, the
// field errors and whether a candidate may be accepted, and the accept and reject decisions. The
// rules of editing and deciding are the review service's (Study); this keeps the state the
// workbench holds per candidate while it lives, never stored:
// - the payload each candidate had when its card first appeared (the target of a reset),
// - the undo and redo history of its edits,
// - the last failure of each edited field (its field error),
// - the edit buffer of each field: what the user typed and has not stored yet. A field stores its
//   text when the user presses Return or leaves it, not at each keystroke, so that "-5" or a
//   header with a space inside can be typed through texts that do not read; a text that is refused
//   stays in its buffer beside its field error until it is stored, or the edits are reset,
// - the card that has keyboard focus, whose buttons take the keyboard shortcuts.
//
// Failures of undo, redo, reset, accept and reject are announced with failed(), for the
// workbench's message alert; failures of an edit become the field's error. Main thread only.
class CandidateReviewSession : public QObject {
    Q_OBJECT

public:
    using Candidate = std::shared_ptr<StudyArtifactCandidateEntity>;

    // The context is the window's and must outlive the session.
    explicit CandidateReviewSession(StoreContext& context, QObject* parent = nullptr);

    // The key of a field's error and buffer: the candidate's id in upper case, "-", "header" for a
    // header or the row from 0 for a cell, "-" and the column from 0.
    static QString fieldErrorKey(const StudyArtifactCandidateEntity& candidate, std::optional<std::int64_t> row,
                                 std::int64_t column);
    // The text shown for a failure of an edit or a decision; `columnType` words a cell that does
    // not read as its column's type.
    static QString failureDescription(const std::exception& failure,
                                      std::optional<TabularType> columnType = std::nullopt);

    // The title of the project document the candidate was found in; empty when the project no
    // longer holds it or its documents cannot be read.
    QString documentTitle(const StudyArtifactCandidateEntity& candidate) const;

    // A card appeared: the first time for this candidate, its payload is kept as its original and
    // its history starts empty. A candidate without a payload (a figure) keeps no original, and its
    // history starts empty each time.
    void rememberOriginalPayload(const StudyArtifactCandidateEntity& candidate);

    // The card with keyboard focus; none while no card has it.
    const std::optional<QUuid>& focusedCandidateID() const { return focusedCandidateID_; }
    void setFocusedCandidateID(std::optional<QUuid> id);
    void focusCandidate(const StudyArtifactCandidateEntity& candidate) { setFocusedCandidateID(candidate.id()); }

    // What a header field shows: the column's name, or nothing when the payload is no table.
    static QString headerText(const StudyArtifactCandidateEntity& candidate, std::int64_t column);
    // What a cell field shows: a string as stored, an integer in decimal, a double in its shortest
    // form that reads back (3.0 for three, exponent form for very large and small ones), a boolean
    // as true or false, null as nothing. When the payload is no table, `builtFrom` (the table the
    // grid was built from) is read instead; nothing without it.
    static QString cellText(const StudyArtifactCandidateEntity& candidate, std::int64_t row, std::int64_t column,
                            const TabularDataset* builtFrom = nullptr);

    // Stores a header: a header the check refuses ("Header cannot be empty.", "Header names must be
    // unique.", "The table payload is invalid.") becomes the field's error and nothing is stored;
    // otherwise the service renames the column and saves. A successful edit is recorded for undo
    // and clears the field's error and buffer; a failed one leaves its description as the error.
    void commitHeaderEdit(const QString& text, const Candidate& candidate, std::int64_t column);
    // Stores a cell read as its column's type, as commitHeaderEdit does.
    void commitCellEdit(const QString& text, const Candidate& candidate, std::int64_t row, std::int64_t column);
    // After a successful edit: the payload from before it becomes undoable and the redo list is
    // emptied, unless either payload is absent or the edit left the bytes as they were.
    void recordEdit(const StudyArtifactCandidateEntity& candidate, const std::optional<QByteArray>& previousPayload);

    // The payload before the last edit (or after the last undo) is stored again. A failed restore
    // keeps the history as it was and is announced. Field errors and buffers stay.
    void undoEdit(const Candidate& candidate);
    void redoEdit(const Candidate& candidate);
    // The original payload is stored again, the history emptied and the candidate's field errors
    // and buffers removed (other candidates' stay). A failed restore changes nothing here.
    void resetEdits(const Candidate& candidate);
    bool canUndo(const StudyArtifactCandidateEntity& candidate) const;
    bool canRedo(const StudyArtifactCandidateEntity& candidate) const;
    bool canReset(const StudyArtifactCandidateEntity& candidate) const;

    // A pending figure, or a pending table without validation issues, and in either case without
    // field errors.
    bool canAccept(const StudyArtifactCandidateEntity& candidate) const;
    // Accepts through the service with a save action that saves the context; a table becomes an
    // accepted dataset version of its project. A failure (the store rolled back, the candidate
    // pending as before) is announced.
    void acceptCandidate(const Candidate& candidate);
    // Rejects through the service; a failure is announced.
    void rejectCandidate(const Candidate& candidate);

    // Every field error by key, in ascending order of the keys.
    const std::map<QString, QString>& fieldErrors() const { return fieldErrors_; }
    // The candidate's field errors (key, message), in ascending order of the keys: cells before
    // headers, and row 10 before row 2.
    std::vector<std::pair<QString, QString>> fieldErrors(const StudyArtifactCandidateEntity& candidate) const;
    bool hasFieldErrors(const StudyArtifactCandidateEntity& candidate) const;

    const std::map<QUuid, StudyArtifactEditHistory>& editHistories() const { return editHistories_; }
    const std::map<QUuid, QByteArray>& originalCandidatePayloads() const { return originalCandidatePayloads_; }

    // What the user typed in a field and has not stored; none when the field shows the stored text.
    std::optional<QString> bufferedText(const QString& key) const;
    // The field's text changed under the user's hands.
    void setBufferedText(const QString& key, const QString& text);

signals:
    // The candidate's editing state or stored fields changed: its card shows them again.
    void candidateChanged(const QUuid& candidateID);
    void focusedCandidateChanged();
    // A restore, accept or reject failed; `message` is the sentence for the user.
    void failed(const QString& message);

private:
    // Undo or redo with the history's step; the step gets the current payload.
    template <class Step>
    void stepHistory(const Candidate& candidate, Step step);
    void editSucceeded(const StudyArtifactCandidateEntity& candidate, const QString& key,
                       const std::optional<QByteArray>& previousPayload);
    void editFailed(const StudyArtifactCandidateEntity& candidate, const QString& key, const QString& message);
    void removeFieldState(const StudyArtifactCandidateEntity& candidate);

    StoreContext& context_;
    std::map<QUuid, QByteArray> originalCandidatePayloads_;
    std::map<QUuid, StudyArtifactEditHistory> editHistories_;
    std::map<QString, QString> fieldErrors_;
    std::map<QString, QString> fieldBuffers_;
    std::optional<QUuid> focusedCandidateID_;
};

} // namespace quillbrae
