#pragma once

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
class RenameExecutor {
public:
    explicit RenameExecutor(FileOperations& operations) noexcept : operations_(operations) { }

    // Checks the stop token before each entry; once it is triggered, the remaining entries are
    // reported as cancelled and left alone, so the results still tell which files were renamed.
    std::vector<RenameResult> execute(const std::vector<PlannedRename>& plan, const std::filesystem::path& root,
                                      std::stop_token stopToken);

private:
    RenameResult::Outcome renameOne(const PlannedRename& rename, int root);
    RenameResult::Outcome renameCaseOnly(int sourceFolder, const RelativePath& source, int destinationFolder,
                                         const RelativePath& destination);

    FileOperations& operations_;
};

} // namespace quillbrae
