#pragma once

#include "FileOperations/RenameJournal.h"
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

class DocumentEntity;

// The life-cycle states of a batch; the system writes no others.
struct BatchState {
    static inline const QString created = QStringLiteral("created");
    static inline const QString inventorying = QStringLiteral("inventorying");
    static inline const QString inventoried = QStringLiteral("inventoried");
    static inline const QString consolidated = QStringLiteral("consolidated");
    static inline const QString consolidationIncomplete = QStringLiteral("consolidationIncomplete");
};

// The only kind of batch the system writes.
inline const QString kAcademicBatchKind = QStringLiteral("academic");

// The stored fields of a batch, in the order of its table.
struct BatchRecord {
    QUuid id;
    QString name;
    QDateTime createdAt;
    QString kind = kAcademicBatchKind;
    Payload sourceBookmarkArchive;
    Payload destinationBookmarkData;
    Payload perceptualGroupsData;
    std::int64_t skippedFileCount = 0;
    QByteArray renameJournalData;
    QString state = BatchState::created;
};

// The persisted record of one scan: the chosen folders, the library folder, the documents found,
// the files passed over, where the batch stands, and the journal of its last rename in place.
// Deleting a batch deletes its documents.
class BatchEntity final : public Entity<BatchRecord, BatchEntity> {
public:
    static const EntityType& mapping();

    // A new batch, not yet in a store: a new id, created now, "academic", "created", no documents.
    BatchEntity(QString name, QByteArray sourceBookmarkArchive, QByteArray destinationBookmarkData);
    explicit BatchEntity(StoreConstruction);

    void setId(QUuid value) { set(&BatchRecord::id, value); }

    const QString& name() const { return values_.name; }
    void setName(QString value) { set(&BatchRecord::name, std::move(value)); }

    const QDateTime& createdAt() const { return values_.createdAt; }
    void setCreatedAt(QDateTime value) { set(&BatchRecord::createdAt, std::move(value)); }

    const QString& kind() const { return values_.kind; }
    void setKind(QString value) { set(&BatchRecord::kind, std::move(value)); }

    // Binary property list whose item i is the bookmark of source folder i.
    QByteArray sourceBookmarkArchive() const
    {
        return payload(&BatchRecord::sourceBookmarkArchive).value_or(QByteArray());
    }
    void setSourceBookmarkArchive(QByteArray value)
    {
        setPayload(&BatchRecord::sourceBookmarkArchive, std::move(value));
    }

    // Empty when no library folder was chosen.
    QByteArray destinationBookmarkData() const
    {
        return payload(&BatchRecord::destinationBookmarkData).value_or(QByteArray());
    }
    void setDestinationBookmarkData(QByteArray value)
    {
        setPayload(&BatchRecord::destinationBookmarkData, std::move(value));
    }

    std::optional<QByteArray> perceptualGroupsData() const { return payload(&BatchRecord::perceptualGroupsData); }
    void setPerceptualGroupsData(std::optional<QByteArray> value)
    {
        setPayload(&BatchRecord::perceptualGroupsData, std::move(value));
    }

    std::int64_t skippedFileCount() const { return values_.skippedFileCount; }
    void setSkippedFileCount(std::int64_t value) { set(&BatchRecord::skippedFileCount, value); }

    // JSON of the last rename's journal; empty when there is none.
    const QByteArray& renameJournalData() const { return values_.renameJournalData; }
    void setRenameJournalData(QByteArray value) { set(&BatchRecord::renameJournalData, std::move(value)); }

    // The journal of the last rename in place. Bytes that do not read as a journal mean there is
    // none: undo is then simply unavailable.
    std::optional<RenameJournal> renameJournal() const;
    // Stores the journal's JSON, or empty bytes for none or for a journal that cannot be encoded.
    void setRenameJournal(const std::optional<RenameJournal>& journal);

    // The two directions of the journal's coding, for work on a thread other than the batch's:
    // none for data that does not decode, empty data for no journal.
    static std::optional<RenameJournal> decodeRenameJournal(const QByteArray& data);
    static QByteArray encodeRenameJournal(const std::optional<RenameJournal>& journal);

    const QString& state() const { return values_.state; }
    void setState(QString value) { set(&BatchRecord::state, std::move(value)); }

    // The documents whose batch is this one, as they stand in the batch's context (none before
    // the batch is inserted). A document joins through DocumentEntity::setBatch.
    std::vector<std::shared_ptr<DocumentEntity>> documents() const;
    // The stored rows of the documents, so that a screen can read a large batch a few rows at a
    // time (documentsOfRows) and ask for documents() once they are in the context. None before
    // the batch is stored. Throws ObjectStoreError.
    std::vector<std::int64_t> documentRowKeys() const;
    // The documents of these rows; the context keeps each one while somebody holds it. Throws
    // ObjectStoreError.
    std::vector<std::shared_ptr<DocumentEntity>> documentsOfRows(const std::vector<std::int64_t>& rowKeys) const;
};

} // namespace quillbrae
