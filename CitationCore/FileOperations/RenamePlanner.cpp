/*
 * Chooses new filenames for documents from their citation fields. proposedFilename renders a name
 * with the naming template, keeping the current extension under a limit of 240 UTF-16 units; it
 * gives none for a missing or blank title or an empty stem. plan visits items in identifier order
 * and tries numbered variants of the proposed name. It keeps a per-folder set of taken names in
 * comparison form, so no two planned names in one folder compare equal. Names already on disk are
 * checked through fileExists.
 */
#include "FileOperations/RenamePlanner.h"

#include "FileOperations/PlannedName.h"
#include "Platform/Text.h"

#include <algorithm>
#include <set>
#include <utility>

namespace quillbrae::RenamePlanner {

namespace {

constexpr std::size_t kMaxUTF16Length = 240;
// After this many candidates an item gets no planned rename.
constexpr std::size_t kAttempts = 1000;

// One name taken in one folder, both in comparison form.
using NameKey = std::pair<std::string, std::string>;

} // namespace

std::optional<std::string> proposedFilename(const RenameItem& item, NamingTemplate namingTemplate)
{
    if (!item.title)
        return std::nullopt;
    const std::string title = trimmedWhitespaceAndNewlines(*item.title);
    if (title.empty())
        return std::nullopt;
    const std::string_view currentName =
        std::string_view(item.currentRelativePath).substr(item.currentRelativePath.rfind('/') + 1);
    std::string name =
        namingTemplate.render(item.author, title, item.year, PlannedName::extension(currentName), kMaxUTF16Length);
    // A rendered name whose stem is empty is refused.
    if (PlannedName::stem(name).empty())
        return std::nullopt;
    return name;
}

std::vector<PlannedRename> plan(const std::vector<RenameItem>& items, NamingTemplate namingTemplate,
                                const std::function<bool(const std::string&)>& fileExists)
{
    // Pointers into items, which outlive this call. Sorting them fixes which item gets a contested
    // name, whatever order the items came in.
    std::vector<const RenameItem*> sorted;
    for (const RenameItem& item : items)
        sorted.push_back(&item);
    // Byte order of the identifiers is the order of their canonical texts.
    std::ranges::sort(sorted, {}, &RenameItem::id);

    std::set<NameKey> taken;
    std::vector<PlannedRename> result;
    for (const RenameItem* item : sorted) {
        const std::size_t slash = item->currentRelativePath.rfind('/');
        const std::string directory =
            slash == std::string::npos ? std::string{} : item->currentRelativePath.substr(0, slash);
        const std::string currentName = item->currentRelativePath.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::optional<std::string> proposed = proposedFilename(*item, namingTemplate);
        if (!proposed)
            continue;

        const std::string directoryKey = PlannedName::comparisonKey(directory);
        const std::string currentKey = PlannedName::comparisonKey(currentName);
        // Candidates come from numbered(*proposed, attempt) for attempt 0, 1, and so on, and the
        // first free one wins.
        for (std::size_t attempt = 0; attempt < kAttempts; ++attempt) {
            const std::string candidate = PlannedName::numbered(*proposed, attempt);
            // The file already carries this name, so no rename is planned. Its own name is marked
            // taken so that later items in the folder cannot be given it.
            if (canonicallyEquivalent(candidate, currentName)) {
                taken.emplace(directoryKey, currentKey);
                break;
            }
            const std::string candidateKey = PlannedName::comparisonKey(candidate);
            // A name given earlier in this folder is skipped, even if it differs only in case.
            if (taken.contains({directoryKey, candidateKey}))
                continue;
            const std::string candidatePath = directory.empty() ? candidate : directory + "/" + candidate;
            // A case-only change: on a case-insensitive volume the file itself answers to the name.
            if (candidateKey != currentKey && fileExists(candidatePath))
                continue;
            taken.emplace(directoryKey, candidateKey);
            result.push_back({item->id, item->currentRelativePath, candidatePath});
            break;
        }
    }
    return result;
}

} // namespace quillbrae::RenamePlanner
