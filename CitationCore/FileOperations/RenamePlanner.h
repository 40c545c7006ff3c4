#pragma once

#include "FileOperations/PlannedRename.h"
#include "FileOperations/RenameItem.h"
#include "Inventory/NamingTemplate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// Gives each document a new name in its own folder after the naming template, never a name that
// a file has now or that the plan has already given (judged case-insensitively per folder).
namespace RenamePlanner {

// `fileExists` answers, during the call only, whether an entry exists now at a path relative to
// the source root. One entry per item that gets a new name, in ascending order of the items'
// UUID text; items without a title or that keep their name get none.
std::vector<PlannedRename> plan(const std::vector<RenameItem>& items, NamingTemplate namingTemplate,
                                const std::function<bool(const std::string&)>& fileExists);

// The name the template gives the item, or none without a title or when the name has no stem.
std::optional<std::string> proposedFilename(const RenameItem& item, NamingTemplate namingTemplate);

} // namespace RenamePlanner
} // namespace quillbrae
