#pragma once

#include "Store/Entity.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbrae {

// The name a project gets when its creator gives none of its own.
inline const QString kUntitledProjectName = QStringLiteral("Untitled Project");

// The stored fields of a project, in the order of its table, with their defaults.
struct ResearchProjectRecord {
    QUuid id = QUuid::createUuid();
    QString name = kUntitledProjectName;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = createdAt;
    std::optional<QDateTime> archivedAt;
};

// A named project that gathers accepted citations, datasets, analyses and visualizations. It owns
// nothing: deleting it clears the project of its datasets, visualizations, study candidates and
// synthesis runs, and its memberships keep its id.
class ResearchProject final : public Entity<ResearchProjectRecord, ResearchProject> {
public:
    static const EntityType& mapping();

    // A new project, not yet in a store: a new id, created and updated now, not archived.
    explicit ResearchProject(QString name);
    explicit ResearchProject(StoreConstruction);

    const QString& name() const { return values_.name; }
    void setName(QString value) { set(&ResearchProjectRecord::name, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&ResearchProjectRecord::createdAt, std::move(value)); }

    // When documents were last added or removed, or the project was last edited.
    const QDateTime& updatedAt() const { return values_.updatedAt; }
    void setUpdatedAt(QDateTime value) { set(&ResearchProjectRecord::updatedAt, std::move(value)); }

    // A project with a value here is archived; nothing unarchives it.
    const std::optional<QDateTime>& archivedAt() const { return values_.archivedAt; }
    void setArchivedAt(std::optional<QDateTime> value) { set(&ResearchProjectRecord::archivedAt, std::move(value)); }
};

} // namespace quillbrae
