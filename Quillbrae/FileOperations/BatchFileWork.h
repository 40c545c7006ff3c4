#pragma once

#include "Platform/UUID.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class BatchEntity;
class DocumentEntity;

// What the file work on a batch's accepted documents (renaming in place, consolidating into the
// library) needs of the batch: its source folders, reached through the bookmarks it keeps, and
// its accepted documents.
namespace BatchFileWork {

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

std::vector<std::shared_ptr<DocumentEntity>> acceptedDocuments(const BatchEntity& batch);

using DocumentsByID = std::map<UUID, std::shared_ptr<DocumentEntity>>;
// The first document of each id, in the batch's order.
DocumentsByID documentsByID(const BatchEntity& batch);
DocumentsByID documentsByID(const std::vector<std::shared_ptr<DocumentEntity>>& documents);

// A stored year read as a whole decimal number with an optional sign; none for anything else.
std::optional<std::int64_t> yearValue(const DocumentEntity& document);
std::optional<std::int64_t> yearValue(const std::optional<QString>& year);

std::optional<std::string> stdText(const std::optional<QString>& value);

} // namespace BatchFileWork
} // namespace quillbrae
