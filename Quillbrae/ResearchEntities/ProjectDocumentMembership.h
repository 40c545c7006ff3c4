#pragma once

#include "Store/Entity.h"

#include <QDateTime>
#include <QUuid>

namespace quillbrae {

// The stored fields of a membership, in the order of its table, with their defaults. The random
// ids name nothing; the initializer always replaces them.
struct ProjectDocumentMembershipRecord {
    QUuid id = QUuid::createUuid();
    QUuid projectID = QUuid::createUuid();
    QUuid documentID = QUuid::createUuid();
    QDateTime addedAt = QDateTime::currentDateTimeUtc();
};

// One library document in one project's citation scope. Both links are id values, not
// references, so a membership outlives the deletion of its project.
class ProjectDocumentMembership final : public Entity<ProjectDocumentMembershipRecord, ProjectDocumentMembership> {
public:
    static const EntityType& mapping();

    // A new membership, not yet in a store: a new id, added now.
    ProjectDocumentMembership(QUuid projectID, QUuid documentID);
    explicit ProjectDocumentMembership(StoreConstruction);

    // The id of the ResearchProject.
    const QUuid& projectID() const { return values_.projectID; }
    void setProjectID(QUuid value) { set(&ProjectDocumentMembershipRecord::projectID, value); }

    // The id of the DocumentEntity.
    const QUuid& documentID() const { return values_.documentID; }
    void setDocumentID(QUuid value) { set(&ProjectDocumentMembershipRecord::documentID, value); }

    const QDateTime& addedAt() const { return values_.addedAt; }
    void setAddedAt(QDateTime value) { set(&ProjectDocumentMembershipRecord::addedAt, std::move(value)); }
};

} // namespace quillbrae
