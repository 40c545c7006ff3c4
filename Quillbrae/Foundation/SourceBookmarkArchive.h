#pragma once

#include <QByteArray>
#include <QList>

#include <exception>

namespace quillbrae {

// Bytes that are not an archive of bookmarks.
class SourceBookmarkArchiveError final : public std::exception {
public:
    enum class Kind { malformed };

    explicit SourceBookmarkArchiveError(Kind kind) : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override { return "SourceBookmarkArchiveError.malformed"; }

private:
    Kind kind_;
};

// The bookmarks of a batch's source folders, item i belonging to folder i, kept as a binary
// property list ("bplist00") whose root is an array of data items. Written once, when the batch is
// created; the runs that later work in a batch's folders read it back.
namespace SourceBookmarkArchive {

QByteArray encode(const QList<QByteArray>& bookmarks);

// Throws SourceBookmarkArchiveError for bytes that are not such an archive.
QList<QByteArray> decode(const QByteArray& archive);

} // namespace SourceBookmarkArchive

} // namespace quillbrae
