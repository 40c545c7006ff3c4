#include "FileOperations/ConsolidationPlanner.h"

#include "FileOperations/PlannedName.h"
#include "Platform/Text.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

namespace quillbrae::ConsolidationPlanner {

namespace {

constexpr std::size_t kMaxUTF16Length = 240;

// One name given in one library folder, to a copy or to its citation record, both in comparison form.
using NameKey = std::pair<std::string, std::string>;

std::string baseName(const ConsolidationItem& item, NamingTemplate namingTemplate)
{
    if (item.title) {
        const std::string title = trimmedWhitespaceAndNewlines(*item.title);
        if (!title.empty())
            return namingTemplate.render(item.author, title, item.year, item.fileExtension, kMaxUTF16Length);
    }
    return item.originalName;
}

} // namespace

std::vector<PlannedCopy> plan(const std::vector<ConsolidationItem>& items, NamingTemplate namingTemplate,
                              const FolderScheme& folderScheme)
{
    std::vector<const ConsolidationItem*> sorted;
    for (const ConsolidationItem& item : items)
        sorted.push_back(&item);
    // Byte order of the identifiers is the order of their canonical texts.
    std::ranges::sort(sorted, {}, &ConsolidationItem::id);

    // The first item with a content hash is its canonical copy. An empty hash says nothing about
    // the content, so such items are never duplicates of anything.
    std::unordered_map<std::string, UUID> firstWithHash;
    std::vector<std::pair<const ConsolidationItem*, UUID>> duplicates;
    std::vector<const ConsolidationItem*> unique;
    for (const ConsolidationItem* item : sorted) {
        if (!item->sha256.empty()) {
            const auto [first, inserted] = firstWithHash.try_emplace(item->sha256, item->id);
            if (!inserted) {
                duplicates.emplace_back(item, first->second);
                continue;
            }
        }
        unique.push_back(item);
    }

    // Numbering tries the next number until the name is free, so that an item whose own name
    // already reads "x (2).pdf" cannot be given the same name as the second "x.pdf". A copy's
    // citation record takes a name too: "x.pdf" and "x.docx" would share "x.citation.json", so
    // the second is numbered, and no copy may be named like another one's record.
    std::set<NameKey> taken;
    std::unordered_map<UUID, PlannedCopy> planned;
    for (const ConsolidationItem* item : unique) {
        const std::string base = baseName(*item, namingTemplate);
        const std::optional<std::string> folder = folderScheme.relativePath(item->author, item->year, item->journal);
        const std::string folderKey = PlannedName::comparisonKey(folder.value_or(""));
        std::string filename;
        for (std::size_t count = 0;; ++count) {
            filename = PlannedName::numbered(base, count);
            const NameKey name{folderKey, PlannedName::comparisonKey(filename)};
            const NameKey sidecar{folderKey, PlannedName::comparisonKey(PlannedName::sidecarName(filename))};
            if (!taken.contains(name) && !taken.contains(sidecar)) {
                taken.insert(name);
                taken.insert(sidecar);
                break;
            }
        }
        planned.emplace(item->id, PlannedCopy{item->id, std::move(filename), folder, std::nullopt});
    }
    for (const auto& [item, canonicalID] : duplicates) {
        const PlannedCopy& canonical = planned.at(canonicalID);
        planned.emplace(item->id,
                        PlannedCopy{item->id, canonical.destinationFilename, canonical.relativeDirectory, canonicalID});
    }

    std::vector<PlannedCopy> result;
    result.reserve(sorted.size());
    for (const ConsolidationItem* item : sorted)
        result.push_back(planned.at(item->id));
    return result;
}

} // namespace quillbrae::ConsolidationPlanner
