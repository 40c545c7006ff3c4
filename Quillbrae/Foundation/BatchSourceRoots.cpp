/*
 * Turns a batch's archived bookmarks into one optional folder path per bookmark, keeping the
 * archive's order so that an index into the archive is also an index into the result.
 * resolveSourceRoots yields these locations, scanRoots maps each present one to its scan root, and
 * rootAt reads one slot by a signed index. FolderAccess brackets a piece of work over the same
 * locations: it starts access in its constructor and stops it in its destructor, only for the
 * paths that started.
 */
#include "Foundation/BatchSourceRoots.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/SourceBookmarkArchive.h"

#include "Inventory/FolderInventory.h"

#include <QFile>

namespace quillbrae::BatchSourceRoots {

std::vector<Root> resolveSourceRoots(const BatchEntity& batch)
{
    std::vector<Root> roots;
    // Only BookmarkRecordError is caught below, so an archive that cannot be decoded makes this
    // function throw.
    for (const QByteArray& bookmark : SourceBookmarkArchive::decode(batch.sourceBookmarkArchive())) {
        try {
            const BookmarkRecord::Resolved resolved = BookmarkRecord::resolve(bookmark);
            // A stale bookmark still takes an empty slot instead of being dropped, so every later
            // slot keeps its index.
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
        if (BookmarkRecord::startAccessing(path))
            started_.push_back(path);
    }
}

FolderAccess::~FolderAccess()
{
    for (const QString& path : started_)
        BookmarkRecord::stopAccessing(path);
}

} // namespace quillbrae::BatchSourceRoots
