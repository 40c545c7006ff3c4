/*
 * Turns a batch's stored source bookmarks into filesystem roots and answers common questions about
 * its documents. resolveSourceRoots gives one entry per decoded bookmark, in archive order, with
 * an empty entry for a stale or failing bookmark, so an index still names the same source; rootAt
 * and scanRoots keep that alignment. FolderAccess starts access to each present root on
 * construction and stops exactly those that started on destruction, so it must live as long as the
 * work on those folders.
 */
#include "FileOperations/BatchFileWork.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Foundation/StoredEntityUUID.h"

#include "Inventory/FolderInventory.h"
#include "Platform/NumberText.h"

#include <QFile>

namespace quillbrae::BatchFileWork {

std::vector<Root> resolveSourceRoots(const BatchEntity& batch)
{
    std::vector<Root> roots;
    for (const QByteArray& bookmark : SourceBookmarkArchive::decode(batch.sourceBookmarkArchive())) {
        try {
            const BookmarkRecord::Resolved resolved = BookmarkRecord::resolve(bookmark);
            // A stale bookmark gives no root even though it resolved to a path; the path is stored
            // in the filesystem's encoding.
            roots.push_back(resolved.isStale ? Root() : Root(QFile::encodeName(resolved.path).toStdString()));
        } catch (const BookmarkRecordError&) {
            // An unusable bookmark gives no root; work that needs it reports the folder unreachable.
            roots.emplace_back();
        }
    }
    return roots;
}

std::vector<Root> scanRoots(const std::vector<Root>& locations)
{
    std::vector<Root> roots;
    for (const Root& location : locations)
        roots.push_back(location ? Root(FolderInventory::scanRoot(*location)) : Root());
    return roots;
}

Root rootAt(const std::vector<Root>& roots, std::int64_t index)
{
    // With three roots, -1 and 3 give nothing, and index 1 gives nothing too if that source was
    // unusable.
    if (index < 0 || index >= std::int64_t(roots.size()))
        return std::nullopt;
    return roots[std::size_t(index)];
}

FolderAccess::FolderAccess(const std::vector<Root>& locations)
{
    for (const Root& location : locations) {
        if (!location)
            continue;
        const QString path = QFile::decodeName(location->c_str());
        // Only paths whose access started are recorded, so the destructor stops no more than were
        // started.
        if (BookmarkRecord::startAccessing(path))
            started_.push_back(path);
    }
}

FolderAccess::~FolderAccess()
{
    for (const QString& path : started_)
        BookmarkRecord::stopAccessing(path);
}

std::vector<std::shared_ptr<DocumentEntity>> acceptedDocuments(const BatchEntity& batch)
{
    std::vector<std::shared_ptr<DocumentEntity>> accepted = batch.documents();
    // Documents keep their order; only those not accepted are removed.
    std::erase_if(accepted, [](const auto& document) { return !document->isAccepted(); });
    return accepted;
}

DocumentsByID documentsByID(const BatchEntity& batch)
{
    return documentsByID(batch.documents());
}

DocumentsByID documentsByID(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    DocumentsByID byID;
    for (const auto& document : documents)
        byID.try_emplace(uuidOf(document->id()), document);
    return byID;
}

std::optional<std::int64_t> yearValue(const DocumentEntity& document)
{
    return yearValue(document.extractedYear());
}

std::optional<std::int64_t> yearValue(const std::optional<QString>& year)
{
    // An absent year gives no value without being read.
    return year ? readDecimalInteger(year->toStdString()) : std::nullopt;
}

std::optional<std::string> stdText(const std::optional<QString>& value)
{
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

} // namespace quillbrae::BatchFileWork
