#pragma once

#include "ResearchEntities/ResearchProject.h"
#include "Store/Entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>

namespace quillbrae {

// The stored fields of a saved visualization, in the order of its table, with their defaults.
struct VisualizationSpecRecord {
    QUuid id = QUuid::createUuid();
    QString title = QStringLiteral("Visualization");
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = createdAt;
    std::shared_ptr<ResearchProject> project;
    Payload specificationData;
};

// A saved chart specification of a project. The dataset version it was made from is named only
// inside the specification (by id and content hash), never referenced. It has no state: a later
// save rewrites it in place. The app never deletes one; deleting its project clears `project`.
class VisualizationSpecEntity final : public Entity<VisualizationSpecRecord, VisualizationSpecEntity> {
public:
    static const EntityType& mapping();

    // A new record, not yet in a store: a new id, created and updated now.
    VisualizationSpecEntity(std::shared_ptr<ResearchProject> project, QString title, QByteArray specificationData);
    explicit VisualizationSpecEntity(StoreConstruction);

    const QString& title() const { return values_.title; }
    void setTitle(QString value) { set(&VisualizationSpecRecord::title, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&VisualizationSpecRecord::createdAt, std::move(value)); }

    // When the specification was last saved; lists show the most recent first.
    const QDateTime& updatedAt() const { return values_.updatedAt; }
    void setUpdatedAt(QDateTime value) { set(&VisualizationSpecRecord::updatedAt, std::move(value)); }

    const std::shared_ptr<ResearchProject>& project() const { return values_.project; }
    void setProject(std::shared_ptr<ResearchProject> value)
    {
        set(&VisualizationSpecRecord::project, std::move(value));
    }

    // The specification's canonical JSON. Read from the store on first use; throws ObjectStoreError.
    QByteArray specificationData() const
    {
        return payload(&VisualizationSpecRecord::specificationData).value_or(QByteArray());
    }
    void setSpecificationData(QByteArray value)
    {
        setPayload(&VisualizationSpecRecord::specificationData, std::move(value));
    }
};

} // namespace quillbrae
