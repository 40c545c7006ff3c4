#include "Foundation/BookmarkStore.h"

#include "Foundation/BookmarkRecord.h"

#include <QSettings>

namespace quillbrae {
namespace {

constexpr char kLibraryBookmarkKey[] = "defaultLibraryBookmark";

} // namespace

BookmarkStore::BookmarkStore(QSettings& defaults) : defaults_(defaults)
{
}

std::optional<BookmarkStore::LibraryFolder> BookmarkStore::resolveLibraryFolder() const
{
    const QVariant value = defaults_.value(kLibraryBookmarkKey);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray stored = value.toByteArray();

    BookmarkRecord::Resolved resolved;
    try {
        resolved = BookmarkRecord::resolve(stored);
    } catch (const BookmarkRecordError&) {
        // Unreadable bytes mean no library folder; they stay stored as they are.
        return std::nullopt;
    }
    const QUrl url = QUrl::fromLocalFile(resolved.path);
    if (!resolved.isStale)
        return LibraryFolder{url, stored};

    // Another folder now stands at the path, or none: when one is there, it becomes the library
    // folder; otherwise the old bytes are kept, to be tried again next time.
    const bool accessing = BookmarkRecord::startAccessing(resolved.path);
    QByteArray refreshed;
    try {
        refreshed = BookmarkRecord::make(resolved.path);
    } catch (const BookmarkRecordError&) {
        // Nothing to refresh from: the stale bytes are returned below.
    }
    if (accessing)
        BookmarkRecord::stopAccessing(resolved.path);
    if (refreshed.isEmpty())
        return LibraryFolder{url, stored};

    defaults_.setValue(kLibraryBookmarkKey, refreshed);
    defaults_.sync();
    return LibraryFolder{url, refreshed};
}

QUrl BookmarkStore::resolveBookmarkData(const QByteArray& bytes) const
{
    const BookmarkRecord::Resolved resolved = BookmarkRecord::resolve(bytes);
    if (resolved.isStale)
        throw BookmarkError(BookmarkError::Kind::stale);
    return QUrl::fromLocalFile(resolved.path);
}

} // namespace quillbrae
