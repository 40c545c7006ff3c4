#pragma once

#include "FileOperations/PendingFileOperations.h"
#include "FileOperations/PlannedRename.h"
#include "FileOperations/RenameResult.h"
#include "Inventory/NamingTemplate.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace quillbrae {

class BatchEntity;
class StoreContext;

// What a rename of a batch's accepted files would do now.
struct RenameDryRun {
    std::int64_t toRename = 0;
    // Accepted documents that would keep their name.
    std::int64_t alreadyNamed = 0;
    // Documents of the batch that are not accepted and are never touched.
    std::int64_t notAccepted = 0;

    friend bool operator==(const RenameDryRun&, const RenameDryRun&) = default;
};

// The counts of a rename's results and the warning to show when not everything went through.
struct RenameRunReport {
    explicit RenameRunReport(const std::vector<RenameResult>& results);

    std::int64_t renamed = 0;
    std::int64_t conflicts = 0;
    std::int64_t failed = 0;
    // Absent when nothing failed and nothing conflicted.
    std::optional<QString> errorMessage;

    friend bool operator==(const RenameRunReport&, const RenameRunReport&) = default;
};

// Why a rename or its undo did not start. Nothing was moved and nothing was saved.
class RenameError final : public std::exception {
public:
    enum class Kind {
        unreachableSource, // a folder the work needs has no usable bookmark
        unreadableUndoRecord, // the stored journal of the last rename cannot be read
    };

    explicit RenameError(Kind kind) : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;
    QString message() const;

private:
    Kind kind_;
};

// The sentence shown for a failed rename or undo: RenameError's own message, else the app's
// description of the store's or the bookmarks' error.
QString renameFailureDescription(const std::exception& failure);

// The user text of one file's failure reason.
QString renameFailureText(const std::string& reason);

// Renames a batch's accepted files in place after a naming template, in the source folders the
// batch's bookmarks lead to, and undoes the last rename from the journal kept in the batch. Files
// of documents that are not accepted are never touched, and no file is ever replaced. Everything
// runs on the calling (main) thread.
//
// The journal is saved before any file moves, listing every rename about to happen, so that a
// process killed between two moves, or a save that fails after them, still leaves an undo record
// of each file that moved. An undo therefore treats an entry whose file still lies under its old
// name, with nothing under its new one, as never carried out: nothing to move, and the entry goes.
//
// The record holds every rename not yet undone: a run adds its renames to the entries an earlier
// run or a partial undo left, so none of them stops being undoable.
class RenameCoordinator {
public:
    using Root = std::optional<std::filesystem::path>;

    // `pendingFolder` keeps the intent records of case-only renames (PendingFileOperations).
    RenameCoordinator(FileOperations& operations, std::filesystem::path pendingFolder);

    // The coordinator of the app: the system's calls, its records in the app's data folder.
    static RenameCoordinator& standard();

    // Changes nothing; an archive that cannot be read counts as no folder reachable.
    RenameDryRun renameDryRun(const BatchEntity& batch, NamingTemplate namingTemplate);

    // Results root after root, in ascending root order. Throws SourceBookmarkArchiveError,
    // RenameError (unreachableSource) or the store's ObjectStoreError.
    std::vector<RenameResult> renameInPlace(BatchEntity& batch, NamingTemplate namingTemplate, StoreContext& context);

    // The results of the reverse renames; none when the batch keeps no journal. Throws like
    // renameInPlace, and RenameError (unreadableUndoRecord) for a journal that cannot be read.
    std::vector<RenameResult> undoLastRename(BatchEntity& batch, StoreContext& context);

private:
    // Per root index, the non-empty plan of the accepted documents under it, ascending by index.
    using PlansByRoot = std::map<std::int64_t, std::vector<PlannedRename>>;

    PlansByRoot plannedRenamesByRoot(const BatchEntity& batch, const std::vector<Root>& roots,
                                     NamingTemplate namingTemplate);
    // The open folder that holds the path's last component, or a closed descriptor when it cannot
    // be reached.
    FileDescriptor containingFolder(const std::filesystem::path& root, const RelativePath& path);
    // True when an entry exists at the path below the root; names compared as the user sees
    // them, so that a plan never puts a name beside one that differs only in case or in the
    // Unicode form of its letters.
    bool existsAsSeen(const std::filesystem::path& root, const std::string& relativePath);
    // True when something lies at the path below the root (exact name, no link followed on the way).
    bool existsExactly(const std::filesystem::path& root, const std::string& relativePath);

    FileOperations& operations_;
    PendingFileOperations pending_;
};

} // namespace quillbrae
