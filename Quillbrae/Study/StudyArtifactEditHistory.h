#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace quillbrae {

// The earlier payloads of one table candidate, for undoing and redoing its edits. Kept in memory
// by the workbench, one per candidate, for as long as the workbench lives; never stored. Neither
// stack has a limit.
struct StudyArtifactEditHistory {
    std::vector<QByteArray> undoStack; // the most recent last
    std::vector<QByteArray> redoStack; // the most recent last

    // The payload to restore, moving the current one onto the other stack; none, changing
    // nothing, when there is nothing to undo (or redo).
    std::optional<QByteArray> undo(const QByteArray& current);
    std::optional<QByteArray> redo(const QByteArray& current);

    // After a successful edit: the payload before it becomes undoable and the redo stack is
    // emptied, unless the edit left the bytes as they were or either payload is absent.
    void record(const std::optional<QByteArray>& before, const std::optional<QByteArray>& after);

    friend bool operator==(const StudyArtifactEditHistory&, const StudyArtifactEditHistory&) = default;
};

} // namespace quillbrae
