#pragma once

#include "ResearchEntities/DatasetEntity.h"
#include "Store/Entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

// The kind of a version's rows, as the app writes it. Stored as text: any other text loads.
// Readers tell citation versions from other data by comparing with citationRecords.
struct DatasetVersionFormat {
    static inline const QString citationRecords = QStringLiteral("citationRecords");
    static inline const QString csv = QStringLiteral("csv");
    static inline const QString json = QStringLiteral("json");
    static inline const QString arrow = QStringLiteral("arrow");
    static inline const QString extractedTable = QStringLiteral("extractedTable");
};

// The stored fields of a dataset version, in the order of its table, with their defaults.
struct DatasetVersionRecord {
    QUuid id = QUuid::createUuid();
    std::int64_t versionNumber = 1;
    QString scopeHash;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::shared_ptr<DatasetEntity> dataset;
    std::optional<QString> format;
    std::optional<QString> contentHash;
    std::optional<std::int64_t> rowCount;
    std::optional<bool> isAccepted;
    std::optional<QString> sourceName;
    Payload recordsData;
    Payload schemaData;
};

// One hash-identified version of a dataset's rows, with its column schema. Only a version whose
// `isAccepted` is true counts as accepted; false and none both do not. The app never deletes one.
class DatasetVersionEntity final : public Entity<DatasetVersionRecord, DatasetVersionEntity> {
public:
    static const EntityType& mapping();

    // A new accepted citation version, not yet in a store: a new id, created now, "citationRecords",
    // empty content hash and source name, no rows, no schema. Writers of other versions replace the
    // content fields before saving.
    DatasetVersionEntity(std::shared_ptr<DatasetEntity> dataset, std::int64_t versionNumber, QString scopeHash);
    explicit DatasetVersionEntity(StoreConstruction);

    // 1-based within its dataset.
    std::int64_t versionNumber() const { return values_.versionNumber; }
    void setVersionNumber(std::int64_t value) { set(&DatasetVersionRecord::versionNumber, value); }

    // The hash of the input the version was made from: the citation scope hash for citation
    // versions, the content hash for the others.
    const QString& scopeHash() const { return values_.scopeHash; }
    void setScopeHash(QString value) { set(&DatasetVersionRecord::scopeHash, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&DatasetVersionRecord::createdAt, std::move(value)); }

    const std::shared_ptr<DatasetEntity>& dataset() const { return values_.dataset; }
    void setDataset(std::shared_ptr<DatasetEntity> value) { set(&DatasetVersionRecord::dataset, std::move(value)); }

    // One of DatasetVersionFormat.
    const std::optional<QString>& format() const { return values_.format; }
    void setFormat(std::optional<QString> value) { set(&DatasetVersionRecord::format, std::move(value)); }

    // SHA-256 of the canonical tabular bytes, 64 lower-case hexadecimal characters.
    const std::optional<QString>& contentHash() const { return values_.contentHash; }
    void setContentHash(std::optional<QString> value) { set(&DatasetVersionRecord::contentHash, std::move(value)); }

    const std::optional<std::int64_t>& rowCount() const { return values_.rowCount; }
    void setRowCount(std::optional<std::int64_t> value) { set(&DatasetVersionRecord::rowCount, value); }

    const std::optional<bool>& isAccepted() const { return values_.isAccepted; }
    void setIsAccepted(std::optional<bool> value) { set(&DatasetVersionRecord::isAccepted, value); }

    const std::optional<QString>& sourceName() const { return values_.sourceName; }
    void setSourceName(std::optional<QString> value) { set(&DatasetVersionRecord::sourceName, std::move(value)); }

    // The rows as a JSON array of flat objects keyed by column name: what the analysis service
    // receives. Read from the store on first use; throws ObjectStoreError.
    QByteArray recordsData() const { return payload(&DatasetVersionRecord::recordsData).value_or(QByteArray()); }
    void setRecordsData(QByteArray value) { setPayload(&DatasetVersionRecord::recordsData, std::move(value)); }

    // The columns as a JSON array of {"name", "type"} records. Read from the store on first use;
    // throws ObjectStoreError.
    std::optional<QByteArray> schemaData() const { return payload(&DatasetVersionRecord::schemaData); }
    void setSchemaData(std::optional<QByteArray> value)
    {
        setPayload(&DatasetVersionRecord::schemaData, std::move(value));
    }
};

// The number a new version of a dataset takes: one above the highest among its versions, whatever
// their format (1 when there are none). Numbers follow the highest, not the count: with versions 1
// and 3, the next is 4.
std::int64_t nextVersionNumber(const std::vector<std::shared_ptr<DatasetVersionEntity>>& versionsOfTheDataset);

} // namespace quillbrae
