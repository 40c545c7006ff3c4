#pragma once

#include "Foundation/BatchSourceRoots.h"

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

using BatchSourceRoots::FolderAccess;
using BatchSourceRoots::resolveSourceRoots;
using BatchSourceRoots::Root;
using BatchSourceRoots::rootAt;
using BatchSourceRoots::scanRoots;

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
