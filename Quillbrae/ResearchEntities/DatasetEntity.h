#pragma once

#include "ResearchEntities/ResearchProject.h"
#include "Store/Entity.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace quillbrae {

// Where a dataset's rows come from, as the app writes it. Stored as text: any other text loads.
struct DatasetOrigin {
    static inline const QString citations = QStringLiteral("citations"); // a project's accepted citations
    static inline const QString imported = QStringLiteral("imported"); // an accepted tabular import
    static inline const QString extractedTable = QStringLiteral("extractedTable"); // an accepted table candidate
};

// The stored fields of a dataset, in the order of its table, with their defaults.
struct DatasetRecord {
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("Dataset");
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::shared_ptr<ResearchProject> project;
    std::optional<QString> origin;
};

// A dataset of a project. It has no rows and no list of versions: each DatasetVersionEntity points
// at its dataset. Deleting its project clears `project`; the app never deletes a dataset.
class DatasetEntity final : public Entity<DatasetRecord, DatasetEntity> {
public:
    static const EntityType& mapping();

    // A new dataset, not yet in a store: a new id, created now.
    DatasetEntity(std::shared_ptr<ResearchProject> project, QString name, std::optional<QString> origin);
    explicit DatasetEntity(StoreConstruction);

    const QString& name() const { return values_.name; }
    void setName(QString value) { set(&DatasetRecord::name, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&DatasetRecord::createdAt, std::move(value)); }

    const std::shared_ptr<ResearchProject>& project() const { return values_.project; }
    void setProject(std::shared_ptr<ResearchProject> value) { set(&DatasetRecord::project, std::move(value)); }

    // One of DatasetOrigin.
    const std::optional<QString>& origin() const { return values_.origin; }
    void setOrigin(std::optional<QString> value) { set(&DatasetRecord::origin, std::move(value)); }
};

} // namespace quillbrae
