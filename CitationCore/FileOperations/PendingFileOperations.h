#pragma once

#include "Platform/SystemFileOperations.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillbrae {

// The intent records of the file operations that take two steps through a hidden name: the
// case-only rename, which moves the file aside under a temporary name first, and the copy, which
// is written under a temporary name and moved into place once verified. Each is recorded in a
// folder of the app's own before its first step and the record goes when the operation has
// ended, so a process killed in between leaves its record behind, and recover() finishes the
// job at the next start or the next run: the file of a rename is put back under its name, a
// partial copy is removed. Records are written through the given FileOperations.
//
// A record in use is locked by the process that runs its operation (released by the kernel
// when that process ends), so recover() leaves alone what a running operation, of this process
// or another, still holds.
class PendingFileOperations {
public:
    // The records' folder, in the app's data folder.
    static constexpr std::string_view folderName = "Pending file operations";

    // `folder` is made when the first record is written.
    PendingFileOperations(FileOperations& operations, std::filesystem::path folder);

    // The record of one operation while it runs: its lock is held until the value goes. finish()
    // removes the record; a value dropped without it leaves the record for recover(), which is
    // what a failed step needs.
    class Intent {
    public:
        Intent(Intent&&) noexcept = default;
        Intent& operator=(Intent&&) noexcept = default;
        ~Intent() = default;

        // The operation is over and nothing of it is left under the temporary name. A record that
        // cannot be removed now finds nothing to do at the next recovery, which removes it.
        void finish() noexcept;

    private:
        friend class PendingFileOperations;
        Intent(FileOperations& operations, FileDescriptor folder, FileDescriptor record, std::string name) noexcept;

        FileOperations* operations_;
        FileDescriptor folder_;
        FileDescriptor record_;
        std::string name_;
    };

    // Before a case-only rename moves `path` (below `root`, in the folder open as `folder`) to
    // `temporaryName` beside it; recovery moves the file back to the name of `path`, or when that
    // is taken meanwhile to the first free numbered form of it ("name (2).pdf"). Throws
    // FileOperationError when the record cannot be written; the rename must then not start.
    Intent intendRename(const std::filesystem::path& root, const RelativePath& path, int folder,
                        const std::string& temporaryName);

    // Before a copy to `target` (below `root`, in the folder open as `folder`) is written under
    // `temporaryName`; recovery removes that file. Throws as intendRename does.
    Intent intendCopy(const std::filesystem::path& root, const RelativePath& target, int folder,
                      const std::string& temporaryName);

    // Finishes what the records of ended processes describe, and removes those records. A record
    // whose folder is gone, or now another folder, is removed with nothing to do: its temporary
    // file went with the folder. A record it cannot act on now (a folder that cannot be read, a
    // name that cannot be freed) is kept for the next time. Gives the number of records kept.
    // Throws FileOperationError when the records' folder exists but cannot be read.
    std::size_t recover();

private:
    enum class Kind { rename, copy };

    Intent intend(Kind kind, const std::filesystem::path& root, const RelativePath& path, int folder,
                  const std::string& temporaryName);
    // True when the record has been dealt with and can go.
    bool carryOut(const std::string& record);

    FileOperations& operations_;
    std::filesystem::path folder_;
};

} // namespace quillbrae
