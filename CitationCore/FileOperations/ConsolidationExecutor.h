#pragma once

#include "FileOperations/ConsolidationResult.h"
#include "FileOperations/PendingFileOperations.h"
#include "FileOperations/PlannedCopy.h"
#include "Platform/SystemFileOperations.h"
#include "Platform/UUID.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillbrae {

// Where one item's file lies now: a path below one of the batch's source folders, which is
// opened without following symbolic links.
struct ConsolidationSource {
    std::filesystem::path root;
    std::string relativePath;
};

// Carries out a consolidation plan: every copy is written to a hidden temporary file in its
// destination folder, proven by SHA-256 against the source, and only then moved into place,
// never over an existing file. A copy that fails, is cancelled or meets a full disk leaves
// nothing behind. Each copy is recorded in `pending` before its temporary file is made, so that
// one cut short by a killed process is removed by the next recovery; each run recovers what
// earlier runs left first.
class ConsolidationExecutor {
public:
    ConsolidationExecutor(FileOperations& operations, PendingFileOperations& pending) noexcept
        : operations_(operations), pending_(pending)
    {
    }

    // Creates the library folder (and its parents) first; failing that is the only failure of the
    // whole call (FileOperationError). Then one result per planned copy, in plan order, copying one
    // file at a time. Checks the stop token before each file (and each block of it); once it is
    // triggered, the copy under way is removed and it and the rest are reported as cancelled.
    std::vector<ConsolidationResult> execute(const std::vector<PlannedCopy>& plan,
                                             const std::unordered_map<UUID, ConsolidationSource>& sources,
                                             const std::filesystem::path& destination, std::stop_token stopToken);

private:
    ConsolidationResult::Outcome copyOne(const PlannedCopy& copy,
                                         const std::unordered_map<UUID, ConsolidationSource>& sources,
                                         const std::filesystem::path& libraryPath, int libraryRoot,
                                         std::stop_token stopToken);
    FileDescriptor openSource(const ConsolidationSource& source);
    ConsolidationResult::Outcome copyIntoPlace(const std::filesystem::path& libraryPath, int sourceFile,
                                               int targetFolder, const RelativePath& target, std::stop_token stopToken);
    ConsolidationResult::Outcome writeVerifiedTemporary(int sourceFile, int temporaryFile, int targetFolder,
                                                        const std::string& temporaryName, const RelativePath& target,
                                                        std::stop_token stopToken);

    FileOperations& operations_;
    PendingFileOperations& pending_;
};

} // namespace quillbrae
