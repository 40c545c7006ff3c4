#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quillbrae {

class BatchEntity;

// The folders a batch's documents came from, reached through the bookmarks the batch keeps: what
// the work on a batch's files (renaming, consolidating, reading a document's page again) needs to
// find them.
namespace BatchSourceRoots {

using Root = std::optional<std::filesystem::path>;

// One optional location per bookmark of the archive, in its order: absent where the bookmark
// cannot be read or now names another object. Stale bookmarks are not renewed here. Throws
// SourceBookmarkArchiveError for an archive that cannot be decoded.
std::vector<Root> resolveSourceRoots(const BatchEntity& batch);

// The folders that documents' relative paths are relative to: a chosen file stands for its folder.
std::vector<Root> scanRoots(const std::vector<Root>& locations);

// The root at a document's or an entry's index; none for a negative index or one past the list.
Root rootAt(const std::vector<Root>& roots, std::int64_t index);

// Access to every present location for the time of one piece of work, then stopped, in the same
// order, for those where starting succeeded, also when the work fails.
class FolderAccess {
public:
    explicit FolderAccess(const std::vector<Root>& locations);
    ~FolderAccess();
    FolderAccess(const FolderAccess&) = delete;
    FolderAccess& operator=(const FolderAccess&) = delete;

private:
    std::vector<QString> started_;
};

} // namespace BatchSourceRoots
} // namespace quillbrae
