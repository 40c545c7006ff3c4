#pragma once

#include "FileOperations/PendingFileOperations.h"
#include "FileOperations/PlannedRename.h"
#include "FileOperations/RenameResult.h"
#include "Platform/SystemFileOperations.h"

#include <filesystem>
#include <stop_token>
#include <vector>

namespace quillbrae {

// Carries out a rename plan inside one source root. Nothing is ever replaced: a destination that
// exists, or appears between planning and the move, is kept and reported. Both paths of every
// entry must stay inside the root, walked without following symbolic links. Never fails as a
// whole: one result per entry, in plan order.
//
// A case-only rename passes through a hidden temporary name; it is recorded in `pending` before
// it starts, so that a process killed halfway leaves the file to be put back under its name by
// the next recovery. Each run recovers what earlier runs left first.
class RenameExecutor {
public:
    RenameExecutor(FileOperations& operations, PendingFileOperations& pending) noexcept
        : operations_(operations), pending_(pending)
    {
    }

    // Checks the stop token before each entry; once it is triggered, the remaining entries are
    // reported as cancelled and left alone, so the results still tell which files were renamed.
    std::vector<RenameResult> execute(const std::vector<PlannedRename>& plan, const std::filesystem::path& root,
                                      std::stop_token stopToken);

private:
    RenameResult::Outcome renameOne(const PlannedRename& rename, const std::filesystem::path& rootPath, int root);
    RenameResult::Outcome renameCaseOnly(const std::filesystem::path& rootPath, int sourceFolder,
                                         const RelativePath& source, int destinationFolder,
                                         const RelativePath& destination);

    FileOperations& operations_;
    PendingFileOperations& pending_;
};

} // namespace quillbrae
