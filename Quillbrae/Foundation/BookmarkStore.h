#pragma once

#include <QByteArray>
#include <QUrl>

#include <exception>
#include <optional>

class QSettings;

namespace quillbrae {

// A bookmark that still resolves, but to another object than the one it was made for.
class BookmarkError final : public std::exception {
public:
    enum class Kind { stale };

    explicit BookmarkError(Kind kind) : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override { return "BookmarkError.stale"; }
    friend bool operator==(const BookmarkError&, const BookmarkError&) = default;

private:
    Kind kind_;
};

// Keeps the library folder's bookmark in the settings store and resolves the bookmark bytes that
// batches keep for their folders. Nothing here leaves access to a folder running: users of a
// resolved URL start access before they work in the folder and stop it afterwards
// (BookmarkRecord::startAccessing / stopAccessing).
class BookmarkStore {
public:
    struct LibraryFolder {
        QUrl url;
        // The bytes current after the call: refreshed ones when the stored ones were stale.
        QByteArray bookmark;
    };

    // The store must outlive this object.
    explicit BookmarkStore(QSettings& defaults);

    // The library folder kept under "defaultLibraryBookmark"; none when nothing usable is stored.
    // A stale bookmark whose folder is reachable is made anew and stored in place of the old one.
    // Reports no failure.
    std::optional<LibraryFolder> resolveLibraryFolder() const;

    // The file URL the bytes refer to. Throws BookmarkRecordError for bytes that are no bookmark
    // and BookmarkError::Kind::stale when the path now names another object or nothing. Never
    // refreshes or stores anything.
    QUrl resolveBookmarkData(const QByteArray& bytes) const;

private:
    QSettings& defaults_;
};

} // namespace quillbrae
