/*
 * Two stacks of earlier payloads drive undo and redo: each step pops the payload to restore from
 * one stack and pushes the caller's current payload onto the other, and record adds a pre-edit
 * payload and clears redo.
 */
#include "Study/StudyArtifactEditHistory.h"

namespace quillbrae {
namespace {

std::optional<QByteArray> transfer(std::vector<QByteArray>& from, std::vector<QByteArray>& to,
                                   const QByteArray& current)
{
    if (from.empty())
        return std::nullopt;
    // E.g. undoing with undo stack [A, B] and current C returns B, leaving undo [A] and redo [C].
    QByteArray restored = std::move(from.back());
    from.pop_back();
    to.push_back(current);
    return restored;
}

} // namespace

std::optional<QByteArray> StudyArtifactEditHistory::undo(const QByteArray& current)
{
    return transfer(undoStack, redoStack, current);
}

std::optional<QByteArray> StudyArtifactEditHistory::redo(const QByteArray& current)
{
    return transfer(redoStack, undoStack, current);
}

void StudyArtifactEditHistory::record(const std::optional<QByteArray>& before, const std::optional<QByteArray>& after)
{
    if (!before || !after || *before == *after)
        return;
    undoStack.push_back(*before);
    redoStack.clear();
}

} // namespace quillbrae
