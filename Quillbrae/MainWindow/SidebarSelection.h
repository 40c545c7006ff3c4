#pragma once

#include <QUuid>

#include <memory>

namespace quillbrae {

class BatchEntity;

// What the classic window's sidebar has selected, and so what its detail pane shows. A batch is
// held by its stored object, which a context keeps one of per row: the selection keeps naming the
// same row after the batch is deleted, without keeping the object alive. A project is held by its
// id, so its page stays up after the project is archived.
struct SidebarSelection {
    enum class Kind { newBatch, batch, reviewQueue, citations, consolidatedLibrary, exports, project, settings };

    static SidebarSelection of(Kind kind) { return {kind, {}, {}}; }
    static SidebarSelection batchRow(const std::shared_ptr<BatchEntity>& batch) { return {Kind::batch, batch, {}}; }
    static SidebarSelection projectRow(const QUuid& project) { return {Kind::project, {}, project}; }

    // The same case with the same payload.
    friend bool operator==(const SidebarSelection& left, const SidebarSelection& right)
    {
        return left.kind == right.kind && !left.batch.owner_before(right.batch) && !right.batch.owner_before(left.batch)
            && left.project == right.project;
    }

    // Whether `candidate` is the batch this selection names.
    bool names(const std::shared_ptr<BatchEntity>& candidate) const
    {
        return kind == Kind::batch && !batch.owner_before(candidate) && !candidate.owner_before(batch);
    }

    Kind kind;
    std::weak_ptr<BatchEntity> batch;
    QUuid project;
};

} // namespace quillbrae
