#pragma once

#include "Workbench/CaptureBatch.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillbrae {

// Keeps captured local files reachable while a capture batch refers to them. A batch never holds a
// path: each local item carries only a reference id, and this table maps the id to the file and to
// whether access to it was started, from registration until release. The capture runs on a worker
// thread while the main thread releases and checks batches, so the table is guarded by a lock; none
// of the three operations ever runs while the lock is held.
class CaptureReferenceStore {
public:
    // Starts access to the file and tells whether it was granted; one stop is then owed.
    using StartAccess = std::function<bool(const std::filesystem::path&)>;
    using StopAccess = std::function<void(const std::filesystem::path&)>;
    // Whether anything, a folder included, exists at the path now.
    using FileExists = std::function<bool(const std::filesystem::path&)>;

    // The operations may be called from any thread.
    CaptureReferenceStore(StartAccess startAccess, StopAccess stopAccess, FileExists fileExists);
    // Stops every access still held.
    ~CaptureReferenceStore();
    CaptureReferenceStore(const CaptureReferenceStore&) = delete;
    CaptureReferenceStore& operator=(const CaptureReferenceStore&) = delete;

    // Starts access to the file and gives its new reference id, the upper-case text of a new random
    // UUID. Never fails: when access is not granted the file is still registered. The same file
    // registered twice has two ids.
    std::string registerFile(const std::filesystem::path& file);

    // Forgets the listed ids, then stops the access each of them held, in list order. Ids that are
    // unknown or already released are skipped; an id listed twice is released once.
    void release(const std::vector<std::string>& referenceIDs);
    // Releases the reference of every local item of the batch; links hold none.
    void release(const CaptureBatch& batch);

    // The local items, in batch order, that can no longer be reopened: their id is not registered,
    // or nothing exists any more where their file was.
    std::vector<CaptureItem> unreachableItems(const CaptureBatch& batch) const;

    // The reference ids of the local items among `items`, in their order.
    static std::vector<std::string> localReferenceIDs(const std::vector<CaptureItem>& items);

private:
    struct Entry {
        std::filesystem::path file;
        bool holdsScope;
    };

    mutable std::mutex lock_;
    std::unordered_map<std::string, Entry> storage_;
    StartAccess startAccess_;
    StopAccess stopAccess_;
    FileExists fileExists_;
};

} // namespace quillbrae
