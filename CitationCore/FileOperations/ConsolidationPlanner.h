#pragma once

#include "FileOperations/ConsolidationItem.h"
#include "FileOperations/PlannedCopy.h"
#include "Inventory/FolderScheme.h"
#include "Inventory/NamingTemplate.h"

#include <vector>

namespace quillbrae {

// Decides where each document goes in the library: its folder by the folder scheme, its name by
// the naming template, numbered " (2)", " (3)"... until neither it nor the name of its citation
// record (PlannedName::sidecarName) is one the plan has given in that folder (ignoring case); an item with the same
// content as an earlier one shares that one's copy. Touches no file: what already exists is settled when the plan is
// carried out.
namespace ConsolidationPlanner {

// One planned copy per item, in ascending order of the items' UUID text.
std::vector<PlannedCopy> plan(const std::vector<ConsolidationItem>& items, NamingTemplate namingTemplate,
                              const FolderScheme& folderScheme);

} // namespace ConsolidationPlanner
} // namespace quillbrae
