#include "Inventory/ExactDuplicateGrouper.h"

#include <algorithm>
#include <map>
#include <string>

namespace quillbrae::ExactDuplicateGrouper {

InventorySnapshot group(const std::vector<DocumentDescriptor>& documents)
{
    // Ordered by hash, which is the order of the groups.
    std::map<std::string, std::vector<UUID>> byHash;
    for (const DocumentDescriptor& document : documents) {
        if (!document.sha256.empty())
            byHash[document.sha256].push_back(document.id);
    }
    InventorySnapshot snapshot{documents, {}};
    for (auto& [hash, members] : byHash) {
        if (members.size() < 2)
            continue;
        // Identifiers order as their canonical texts do.
        std::ranges::sort(members);
        snapshot.exactDuplicateGroups.push_back({hash, std::move(members)});
    }
    return snapshot;
}

} // namespace quillbrae::ExactDuplicateGrouper
