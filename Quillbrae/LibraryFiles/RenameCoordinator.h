#pragma once

#include "FileOperations/PendingFileOperations.h"
#include "FileOperations/PlannedRename.h"
#include "FileOperations/RenameItem.h"
#include "FileOperations/RenameResult.h"
#include "Inventory/NamingTemplate.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace quillbrae {

class BatchEntity;
class DocumentEntity;
class StoreContext;

// What a rename of a batch's accepted files would do now.
struct RenameDryRun {
    std::int64_t toRename = 0;
    // Accepted documents that would keep their name.
    std::int64_t alreadyNamed = 0;
    // Documents of the batch that are not accepted and are never touched.
    std::int64_t notAccepted = 0;
    // The first accepted document by path, whose new name stands as the template's sample; none
    // when none is accepted.
    std::optional<RenameItem> sample;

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

// How a rename or an undo is watched and stopped. `progress`, when given, is called on the main
// thread with the files handled so far and the files to handle; a stop leaves the files not yet
// reached as they are, each reported cancelled.
struct RenameRunControl {
    std::stop_token stopToken;
    std::function<void(std::int64_t handled, std::int64_t total)> progress;
};

// The sentence shown for a failed rename or undo: RenameError's own message, else the app's
// description of the store's or the bookmarks' error.
QString renameFailureDescription(const std::exception& failure);

// The user text of one file's failure reason.
QString renameFailureText(const std::string& reason);

// Renames a batch's accepted files in place after a naming template, in the source folders the
// batch's bookmarks lead to, and undoes the last rename from the journal kept in the batch. Files
// of documents that are not accepted are never touched, and no file is ever replaced.
//
// The batch and the store are read and written on the calling (main) thread; looking into the
// folders and moving the files happen on a pool thread, one piece of file work at a time, so a
// folder of thousands of papers never holds up the window. Each folder a plan looks into is read
// once for that plan.
//
// The journal is saved before any file moves, listing every rename about to happen, so that a
// process killed between two moves, or a save that fails after them, still leaves an undo record
// of each file that moved. An undo therefore treats an entry whose file still lies under its old
// name, with nothing under its new one, as never carried out: nothing to move, and the entry goes.
//
// Once the files have moved, the documents' new paths are saved a slice at a time, the journal
// with the last slice: a process killed in between leaves the journal as it was while files moved.
// Between two slices the event loop turns twice, so that a screen that reads the documents again
// after each save does so in a turn of its own.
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

    // Changes nothing; an archive that cannot be read counts as no folder reachable. Reads the
    // batch's documents once, here; the rest runs on a pool thread. Throws CancellationError once
    // the token is stopped.
    QCoro::Task<RenameDryRun> renameDryRun(std::shared_ptr<BatchEntity> batch, NamingTemplate namingTemplate,
                                           std::stop_token stopToken = {});

    // Results root after root, in ascending root order. Throws SourceBookmarkArchiveError,
    // RenameError (unreachableSource) or the store's ObjectStoreError. The batch and the context
    // must stay alive until the task ends.
    QCoro::Task<std::vector<RenameResult>> renameInPlace(std::shared_ptr<BatchEntity> batch,
                                                         NamingTemplate namingTemplate, StoreContext& context,
                                                         RenameRunControl control = {});

    // The results of the reverse renames; none when the batch keeps no journal. Throws like
    // renameInPlace, and RenameError (unreadableUndoRecord) for a journal that cannot be read.
    QCoro::Task<std::vector<RenameResult>> undoLastRename(std::shared_ptr<BatchEntity> batch, StoreContext& context,
                                                          RenameRunControl control = {});

    // The most new paths of documents one save of a run or an undo writes; the rest wait for a
    // later turn of the event loop.
    static constexpr std::size_t kPathsPerSave = 250;

private:
    // Per root index, the non-empty plan of the accepted documents under it, ascending by index.
    using PlansByRoot = std::map<std::int64_t, std::vector<PlannedRename>>;
    // What the batch and its documents hold that the file work needs, copied on the main thread.
    struct PlanInput;
    // What the pool thread's part of a run or an undo gives back to the main thread.
    struct Planned;
    struct Moved;
    struct Undone;

    using Documents = std::vector<std::shared_ptr<DocumentEntity>>;
    static PlanInput planInput(const Documents& documents, std::vector<Root> roots, NamingTemplate namingTemplate);

    // On the pool thread.
    PlansByRoot plannedRenamesByRoot(const PlanInput& input, const std::stop_token& stopToken);
    Planned plan(const PlanInput& input, const QByteArray& storedJournal, std::chrono::system_clock::time_point date,
                 const std::stop_token& stopToken);
    Moved move(const Planned& planned, const std::vector<Root>& roots, std::chrono::system_clock::time_point date,
               const RenameRunControl& control);
    Undone undo(const std::vector<Root>& roots, const QByteArray& storedJournal, const RenameRunControl& control);

    FileOperations& operations_;
    PendingFileOperations pending_;
    // Held by the piece of file work under way: two batches' runs never move files at once.
    std::mutex fileWork_;
};

} // namespace quillbrae
