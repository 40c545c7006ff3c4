/*
 * Describes how a batch is stored and gives it access to its documents and its rename journal.
 * mapping() builds the field list once: plain columns, payload fields, and a to-many relation to
 * DocumentEntity through the document's batch field. The document accessors ask the owning context
 * and return empty when there is none. The journal is kept as encoded bytes and converted on each
 * read and write; bytes that cannot be decoded, or a journal that cannot be encoded, become
 * absent.
 */
#include "Foundation/BatchEntity.h"

#include "Foundation/DocumentEntity.h"
#include "Store/StoreContext.h"

#include "Platform/JSONReadError.h"
#include "Platform/JSONWriter.h"

namespace quillbrae {

const EntityType& BatchEntity::mapping()
{
    // Built on the first call and shared from then on. The inverse field "batch" must be the name
    // DocumentEntity uses, because the document lookups below query that same field.
    static const EntityType type =
        describe("BatchEntity",
                 {
                     columnField<&BatchRecord::id>("id"),
                     columnField<&BatchRecord::name>("name"),
                     columnField<&BatchRecord::createdAt>("createdAt"),
                     columnField<&BatchRecord::kind>("kind"),
                     payloadField<&BatchRecord::sourceBookmarkArchive>("sourceBookmarkArchive"),
                     payloadField<&BatchRecord::destinationBookmarkData>("destinationBookmarkData"),
                     payloadField<&BatchRecord::perceptualGroupsData>("perceptualGroupsData"),
                     columnField<&BatchRecord::skippedFileCount>("skippedFileCount"),
                     columnField<&BatchRecord::renameJournalData>("renameJournalData"),
                     columnField<&BatchRecord::state>("state"),
                 },
                 {{.name = "documents", .targetType = &DocumentEntity::mapping, .inverseField = "batch"}});
    return type;
}

// A new batch gets a fresh UUID and the current UTC time. The kind, skipped count, state and
// journal keep whatever BatchRecord starts them with.
BatchEntity::BatchEntity(QString name, QByteArray sourceBookmarkArchive, QByteArray destinationBookmarkData)
{
    values_.id = QUuid::createUuid();
    values_.name = std::move(name);
    values_.createdAt = QDateTime::currentDateTimeUtc();
    values_.sourceBookmarkArchive.replace(std::move(sourceBookmarkArchive));
    values_.destinationBookmarkData.replace(std::move(destinationBookmarkData));
}

// Leaves values_ as they are, for the store to fill when it loads a row.
BatchEntity::BatchEntity(StoreConstruction)
{
}

std::vector<std::shared_ptr<DocumentEntity>> BatchEntity::documents() const
{
    // An entity not yet attached to a context has no documents.
    if (!context())
        return {};
    return context()->referrers<DocumentEntity>(*this, "batch");
}

std::vector<std::int64_t> BatchEntity::documentRowKeys() const
{
    if (!context())
        return {};
    return context()->referrerRowKeys(DocumentEntity::mapping(), *DocumentEntity::mapping().field("batch"), *this);
}

std::vector<std::shared_ptr<DocumentEntity>>
BatchEntity::documentsOfRows(const std::vector<std::int64_t>& rowKeys) const
{
    std::vector<std::shared_ptr<DocumentEntity>> documents;
    if (!context())
        return documents;
    // Reserved for the requested count; the loop appends only the objects fetchRows returns.
    documents.reserve(rowKeys.size());
    for (auto& object : context()->fetchRows(DocumentEntity::mapping(), rowKeys))
        documents.push_back(std::static_pointer_cast<DocumentEntity>(std::move(object)));
    return documents;
}

std::optional<RenameJournal> BatchEntity::renameJournal() const
{
    // Decoded again on every call; nothing is cached.
    return decodeRenameJournal(values_.renameJournalData);
}

void BatchEntity::setRenameJournal(const std::optional<RenameJournal>& journal)
{
    setRenameJournalData(encodeRenameJournal(journal));
}

std::optional<RenameJournal> BatchEntity::decodeRenameJournal(const QByteArray& data)
{
    // Empty bytes mean no journal, which is also what encodeRenameJournal writes for an absent
    // one, so the round trip is consistent.
    if (data.isEmpty())
        return std::nullopt;
    try {
        return RenameJournal::decode(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    } catch (const JSONReadError&) {
        // Undecodable data reads as no journal instead of failing the caller.
        return std::nullopt;
    }
}

QByteArray BatchEntity::encodeRenameJournal(const std::optional<RenameJournal>& journal)
{
    if (!journal)
        return {};
    try {
        return QByteArray::fromStdString(journal->encode());
    } catch (const JSONWriteError&) {
        // A journal that cannot be encoded is stored as empty bytes, which reads back as no
        // journal.
        return {};
    }
}

} // namespace quillbrae
