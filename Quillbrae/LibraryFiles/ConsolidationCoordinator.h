#pragma once

#include "FileOperations/ConsolidationItem.h"
#include "FileOperations/ConsolidationResult.h"
#include "FileOperations/PendingFileOperations.h"
#include "Inventory/FolderScheme.h"
#include "Inventory/NamingTemplate.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QSettings;

namespace quillbrae {

class BatchEntity;
class DocumentEntity;
class FolderChoosing;
class StoreContext;

// Why a consolidation did not run, or why one copy has no citation record beside it.
class ConsolidationError final : public std::exception {
public:
    enum class Kind {
        sidecarFailed, // the copy is in the library, its record could not be written (`detail` says why)
        noDestination, // the batch has no library folder
        unreachableSource, // an accepted document's source folder has no usable bookmark
    };

    explicit ConsolidationError(Kind kind, QString detail = {}) : kind_(kind), detail_(std::move(detail)) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;
    QString message() const;

private:
    Kind kind_;
    QString detail_;
};

// The sentence shown for a consolidation that failed as a whole: ConsolidationError's own message,
// else the app's description of the bookmarks', the file system's or the store's error.
QString consolidationFailureDescription(const std::exception& failure);

// What a run did, counted, and the warning to show when something was not copied that the user
// would expect in the library: every failure, and every document whose planned name another file
// already holds in the library, named one by one.
struct ConsolidationRunReport {
    ConsolidationRunReport(const std::vector<ConsolidationResult>& results, const BatchEntity& batch);

    std::int64_t copied = 0;
    std::int64_t duplicates = 0;
    // Documents not copied because another file holds their name in the library.
    std::int64_t nameTaken = 0;
    std::int64_t failed = 0;
    // Absent when every copy went through or was a duplicate.
    std::optional<QString> errorMessage;
};

// Copies a batch's accepted documents into the library folder, under names from a naming template
// and folders from a folder scheme, with a citation record (".citation.json") beside each new
// copy, and records what happened to each document and to the batch. Source files are never
// changed and no file in the library is ever replaced. Runs on the main thread; the copying and
// its verification are done off it.
//
// A document whose copy from an earlier run is still in the library under its planned name, with
// the content the document was scanned with, is recorded "copied" again rather than "exists": it
// is in the library. Any other file under that name is left alone and the document recorded
// "exists".
class ConsolidationCoordinator {
public:
    // Writes a record's bytes to a location; throws on failure.
    using SidecarWriter = std::function<void(std::span<const std::uint8_t>, const std::filesystem::path&)>;

    // `pendingFolder` keeps the intent records of copies under way (PendingFileOperations).
    // `defaults` holds the library folder's bookmark; it and `operations` must outlive this object.
    ConsolidationCoordinator(FileOperations& operations, std::filesystem::path pendingFolder, QSettings& defaults);

    // The coordinator of the app: the system's calls, its records in the app's data folder, the
    // app's standard settings store.
    static ConsolidationCoordinator& standard();

    // Throws ConsolidationError (noDestination, unreachableSource), SourceBookmarkArchiveError,
    // BookmarkError (stale) or BookmarkRecordError for the library bookmark, FileOperationError
    // when the library folder cannot be created, or the store's ObjectStoreError. `batch` and
    // `context` must stay alive until the task ends. Without a writer, records are written
    // atomically (writeSidecarAtomically).
    QCoro::Task<std::vector<ConsolidationResult>> consolidate(std::shared_ptr<BatchEntity> batch,
                                                              NamingTemplate namingTemplate, FolderScheme folderScheme,
                                                              StoreContext& context, SidecarWriter sidecarWriter = {});

    // Makes sure the batch has a usable library folder: its own, else the last one chosen, else
    // one the user picks now (created when missing, and kept as the last one chosen). A batch
    // bookmark that has gone stale is given up, so the user is asked again rather than the run
    // failing for good. True when the batch has a library bookmark afterwards; shows no message.
    // Nothing is saved: the run saves the batch.
    QCoro::Task<bool> chooseConsolidationFolder(std::shared_ptr<BatchEntity> batch, FolderChoosing& chooser);

    // The stored setting's scheme; `none` for any text other than the four exact names.
    static FolderScheme folderScheme(const QString& rawValue);

    static std::vector<ConsolidationItem> consolidationItems(const BatchEntity& batch);
    static ConsolidationItem consolidationItem(const DocumentEntity& document);

    // Writes the document's citation record beside its copy, unless something already lies under
    // the record's name. Throws the encoder's or the writer's error.
    static void writeSidecar(const DocumentEntity& document, const std::string& destinationFilename,
                             const std::optional<std::string>& relativeDirectory, const std::filesystem::path& library,
                             const SidecarWriter& write);

    // Writes through a hidden partial file that is moved into place without replacing anything; a
    // file that appears under the name meanwhile is kept. Throws FileOperationError.
    void writeSidecarAtomically(std::span<const std::uint8_t> bytes, const std::filesystem::path& location);

private:
    FileOperations& operations_;
    PendingFileOperations pending_;
    QSettings& defaults_;
};

} // namespace quillbrae
