/*
 * Keeps files registered during capture under random reference IDs, recording whether starting
 * access to each file succeeded. Access ends when the IDs are released or the store is destroyed.
 * A mutex guards the map, and the startAccess, stopAccess and fileExists callbacks always run
 * outside it. unreachableItems reports local items whose ID is unknown or whose file no longer
 * exists.
 */
#include "Workbench/CaptureReferenceStore.h"

#include "Platform/UUID.h"

#include <optional>

namespace quillbrae {

CaptureReferenceStore::CaptureReferenceStore(StartAccess startAccess, StopAccess stopAccess, FileExists fileExists)
    : startAccess_(std::move(startAccess)), stopAccess_(std::move(stopAccess)), fileExists_(std::move(fileExists))
{
}

CaptureReferenceStore::~CaptureReferenceStore()
{
    // Swapping the map out under the lock lets stopAccess run unlocked, and only entries whose
    // access actually started are stopped.
    std::unordered_map<std::string, Entry> remaining;
    {
        const std::lock_guard guard(lock_);
        remaining.swap(storage_);
    }
    for (const auto& [referenceID, entry] : remaining)
        if (entry.holdsScope)
            stopAccess_(entry.file);
}

std::string CaptureReferenceStore::registerFile(const std::filesystem::path& file)
{
    // Access starts before any ID exists; a false result is recorded so that release will not call
    // stopAccess for this file.
    const bool holdsScope = startAccess_(file);
    std::string referenceID = UUID::random().uuidString();
    const std::lock_guard guard(lock_);
    // insert_or_assign replaces any entry that already holds the same ID.
    storage_.insert_or_assign(referenceID, Entry{file, holdsScope});
    return referenceID;
}

void CaptureReferenceStore::release(const std::vector<std::string>& referenceIDs)
{
    std::vector<Entry> removed;
    {
        const std::lock_guard guard(lock_);
        // Unknown or already released IDs are skipped, so releasing an ID twice stops its access
        // only once.
        for (const auto& referenceID : referenceIDs) {
            auto found = storage_.find(referenceID);
            if (found == storage_.end())
                continue;
            removed.push_back(std::move(found->second));
            storage_.erase(found);
        }
    }
    for (const auto& entry : removed)
        if (entry.holdsScope)
            stopAccess_(entry.file);
}

void CaptureReferenceStore::release(const CaptureBatch& batch)
{
    // Only local access references are released; remote items have no entry in the store.
    release(localReferenceIDs(batch.items()));
}

std::vector<CaptureItem> CaptureReferenceStore::unreachableItems(const CaptureBatch& batch) const
{
    std::vector<CaptureItem> unreachable;
    for (const auto& item : batch.items()) {
        if (item.source().kind() != CaptureSource::Kind::localAccessReference)
            continue;
        std::optional<std::filesystem::path> file;
        {
            const std::lock_guard guard(lock_);
            if (auto found = storage_.find(item.source().referenceID()); found != storage_.end())
                file = found->second.file;
        }
        // An item counts as unreachable when its ID was never registered or has been released, or
        // when fileExists reports the file gone.
        if (!file || !fileExists_(*file))
            unreachable.push_back(item);
    }
    return unreachable;
}

std::vector<std::string> CaptureReferenceStore::localReferenceIDs(const std::vector<CaptureItem>& items)
{
    std::vector<std::string> referenceIDs;
    // Keeps item order and any repeated IDs, which release tolerates.
    for (const auto& item : items)
        if (item.source().kind() == CaptureSource::Kind::localAccessReference)
            referenceIDs.push_back(item.source().referenceID());
    return referenceIDs;
}

} // namespace quillbrae
