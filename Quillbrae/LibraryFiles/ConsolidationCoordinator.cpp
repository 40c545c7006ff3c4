/*
 * Consolidates a batch's accepted documents into its library folder, and turns the results and
 * failures into text for the user. chooseConsolidationFolder must give the batch a usable
 * destination first; consolidate throws noDestination without one. consolidate resolves the
 * library and source folders and builds one ConsolidationItem per accepted document. It plans
 * names with ConsolidationPlanner and runs ConsolidationExecutor off the main thread, then writes
 * a citation sidecar beside each copy. It records each document's filename and outcome and the
 * batch state, then saves the context once. ConsolidationRunReport counts the results and builds
 * the summary message.
 */
#include "LibraryFiles/ConsolidationCoordinator.h"

#include "LibraryFiles/BatchFileWork.h"

#include "Foundation/AppModel.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/BookmarkRecord.h"
#include "Foundation/BookmarkStore.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/FolderChoosing.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "Charts/SafeExportWriter.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Citation/CitationSidecar.h"
#include "FileOperations/ConsolidationExecutor.h"
#include "FileOperations/ConsolidationPlanner.h"
#include "FileOperations/PlannedName.h"
#include "Inventory/FileHashing.h"
#include "Platform/RegularFileError.h"
#include "Platform/SHA256Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace quillbrae {
namespace {

using namespace BatchFileWork;
using Outcome = ConsolidationResult::Outcome;

// The QSettings key for the last chosen library folder's bookmark, rewritten on each successful
// choice.
constexpr char kLibraryBookmarkKey[] = "defaultLibraryBookmark";

// Gives tr() the "ConsolidationCoordinator" context, the same one the explicit translate calls
// below use.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(ConsolidationCoordinator)
};

// Uses the local filename encoding, the counterpart of the QFile::decodeName conversions used
// elsewhere.
std::filesystem::path localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString sentence(QString text)
{
    // "No space left" becomes "No space left.", while "Done." is returned unchanged.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// The description a failed record write is recorded with.
QString writingFailureText(const std::exception& failure)
{
    // File errors are described by describe(), whose text may lack the closing period; any other
    // failure uses its localized description.
    if (const auto* file = dynamic_cast<const FileOperationError*>(&failure))
        return sentence(QString::fromStdString(describe(*file)));
    return localizedDescription(failure);
}

// True when the file under the copy's name has the content the document was scanned with, so it
// is the copy an earlier run made. A file that cannot be read as a regular file proves nothing.
bool holdsContent(const std::filesystem::path& library, const ConsolidationResult& result, const std::string& sha256)
{
    // A document with no recorded hash has nothing to compare, so its result stays
    // skippedExisting.
    if (sha256.empty())
        return false;
    // Builds the path the same way the planner placed the copy: library, then the scheme's
    // directory if any, then the file name.
    std::filesystem::path target = library;
    if (result.relativeDirectory)
        target /= *result.relativeDirectory;
    target /= result.destinationFilename;
    try {
        // Any exception other than these two is not caught here and reaches the caller.
        return FileHashing::sha256(target, {}) == sha256;
    } catch (const RegularFileError&) {
        return false;
    } catch (const SHA256Error&) {
        return false;
    }
}

// Maps the executor's known message constants to user sentences; both link-escape messages share
// one text, and any other message only gets its closing period.
QString failureText(const std::string& message)
{
    if (message == ConsolidationResult::missingSourceMessage)
        return Texts::tr("The original file couldn't be found.");
    if (message == ConsolidationResult::verificationMismatchMessage)
        return Texts::tr("The copy didn't match the original, so it was removed.");
    if (message == ConsolidationResult::destinationEscapesMessage
        || message == ConsolidationResult::sourceEscapesMessage)
        return Texts::tr("The path left its folder through a link, so nothing was copied.");
    if (message == ConsolidationResult::sourceNotRegularFileMessage)
        return Texts::tr("The original is not a regular file.");
    return sentence(QString::fromStdString(message));
}

} // namespace

const char* ConsolidationError::what() const noexcept
{
    // Stable identifiers that are never translated; the trailing return covers a kind value
    // outside the enumerators.
    switch (kind_) {
    case Kind::sidecarFailed:
        return "ConsolidationError.sidecarFailed";
    case Kind::noDestination:
        return "ConsolidationError.noDestination";
    case Kind::unreachableSource:
        return "ConsolidationError.unreachableSource";
    }
    return "ConsolidationError";
}

QString ConsolidationError::message() const
{
    switch (kind_) {
    case Kind::sidecarFailed:
        // detail_ is the record-writing failure text from writingFailureText.
        return Texts::tr("Quillbrae copied the file but couldn't write its citation sidecar. %1").arg(detail_);
    case Kind::noDestination:
        return Texts::tr("Choose a library folder before consolidating.");
    case Kind::unreachableSource:
        return Texts::tr("Quillbrae couldn't reach one of the original folders. Add the folder again, then retry.");
    }
    return {};
}

QString consolidationFailureDescription(const std::exception& failure)
{
    // BookmarkError means the destination bookmark no longer resolves; a FileOperationError at
    // this level is reported as a failure to create the folder, with the errno reason.
    if (const auto* consolidation = dynamic_cast<const ConsolidationError*>(&failure))
        return consolidation->message();
    if (dynamic_cast<const BookmarkError*>(&failure))
        return Texts::tr("The library folder has moved or was replaced. Consolidate again to choose it.");
    if (const auto* file = dynamic_cast<const FileOperationError*>(&failure))
        return withReason(Texts::tr("Quillbrae couldn't create the library folder"), file->errorNumber());
    return localizedDescription(failure);
}

// Tallies results by outcome kind, with cancelled results counted nowhere. titleOf gives an empty
// title for a result whose document is no longer in the batch.
ConsolidationRunReport::ConsolidationRunReport(const std::vector<ConsolidationResult>& results,
                                               const BatchEntity& batch)
{
    const DocumentsByID documents = documentsByID(batch);
    const auto titleOf = [&](const UUID& id) {
        const auto found = documents.find(id);
        return found == documents.end() ? QString() : found->second->displayTitle();
    };
    QStringList failures;
    QStringList taken;
    for (const ConsolidationResult& result : results) {
        switch (result.outcome.kind) {
        case Outcome::Kind::copied:
            ++copied;
            break;
        case Outcome::Kind::skippedDuplicate:
            ++duplicates;
            break;
        case Outcome::Kind::skippedExisting:
            ++nameTaken;
            taken << Texts::tr("“%1” (%2)")
                         .arg(titleOf(result.itemID), QString::fromStdString(result.destinationFilename));
            break;
        case Outcome::Kind::failed:
            ++failed;
            failures << Texts::tr("“%1”: %2").arg(titleOf(result.itemID), failureText(result.outcome.message));
            break;
        case Outcome::Kind::cancelled:
            break;
        }
    }
    QStringList sentences;
    // For 2 failures the translate call replaces %n with 2, giving "Quillbrae couldn't copy 2
    // documents. “A”: The original file couldn't be found. “B”: …".
    if (failed > 0)
        // Each singular is its own sentence so English reads right with no translator installed.
        sentences << (failed == 1 ? QCoreApplication::translate("ConsolidationCoordinator",
                                                                "Quillbrae couldn't copy 1 document. %1")
                                  : QCoreApplication::translate("ConsolidationCoordinator",
                                                                "Quillbrae couldn't copy %n documents. %1", nullptr,
                                                                int(failed)))
                         .arg(failures.join(QLatin1Char(' ')));
    // Taken names are listed as “title” (filename), joined with commas before the closing period.
    if (nameTaken > 0)
        sentences << (nameTaken == 1
                          ? QCoreApplication::translate("ConsolidationCoordinator",
                                                        "1 document wasn't copied because a different file already "
                                                        "has its name in the library. Nothing was overwritten: %1.")
                          : QCoreApplication::translate("ConsolidationCoordinator",
                                                        "%n documents weren't copied because different files already "
                                                        "have their names in the library. Nothing was overwritten: %1.",
                                                        nullptr, int(nameTaken)))
                         .arg(taken.join(QStringLiteral(", ")));
    // errorMessage is left untouched when nothing failed and no name was taken.
    if (!sentences.isEmpty())
        errorMessage = sentences.join(QLatin1Char(' '));
}

// The pending-operations store shares the same file operations, so the executor and its pending
// records go through one implementation.
ConsolidationCoordinator::ConsolidationCoordinator(FileOperations& operations, std::filesystem::path pendingFolder,
                                                   QSettings& defaults)
    : operations_(operations), pending_(operations, std::move(pendingFolder)), defaults_(defaults)
{
}

ConsolidationCoordinator& ConsolidationCoordinator::standard()
{
    // Function-local statics are built once, on the first call. The pending folder sits in the
    // directory that holds the object store's default location.
    static SystemFileOperations operations;
    static QSettings defaults;
    static ConsolidationCoordinator coordinator(
        operations, localPath(QFileInfo(ObjectStore::defaultLocation()).path()) / PendingFileOperations::folderName,
        defaults);
    return coordinator;
}

FolderScheme ConsolidationCoordinator::folderScheme(const QString& rawValue)
{
    if (rawValue == QLatin1String("author"))
        return FolderScheme::of(FolderScheme::author);
    if (rawValue == QLatin1String("year"))
        return FolderScheme::of(FolderScheme::year);
    if (rawValue == QLatin1String("authorYear"))
        return FolderScheme::of(FolderScheme::authorYear);
    if (rawValue == QLatin1String("journal"))
        return FolderScheme::of(FolderScheme::journal);
    // An empty or unknown stored value means no subfolders.
    return FolderScheme::of(FolderScheme::none);
}

ConsolidationItem ConsolidationCoordinator::consolidationItem(const DocumentEntity& document)
{
    const std::string path = document.relativePath().toStdString();
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0: "papers/a.pdf" yields
    // "a.pdf", and "a.pdf" stays whole.
    const std::string name = path.substr(path.rfind('/') + 1);
    return {uuidOf(document.id()),
            stdText(document.extractedAuthor()),
            stdText(document.extractedTitle()),
            yearValue(document),
            stdText(document.extractedContainer()),
            std::string(PlannedName::extension(name)),
            document.sha256().toStdString(),
            name};
}

std::vector<ConsolidationItem> ConsolidationCoordinator::consolidationItems(const BatchEntity& batch)
{
    std::vector<ConsolidationItem> items;
    // Only accepted documents, in the order acceptedDocuments returns them.
    for (const auto& document : acceptedDocuments(batch))
        items.push_back(consolidationItem(*document));
    return items;
}

void ConsolidationCoordinator::writeSidecar(const DocumentEntity& document, const std::string& destinationFilename,
                                            const std::optional<std::string>& relativeDirectory,
                                            const std::filesystem::path& library, const SidecarWriter& write)
{
    std::filesystem::path location = library;
    if (relativeDirectory)
        location /= *relativeDirectory;
    location /= PlannedName::sidecarName(destinationFilename);
    // A name that cannot be examined counts as free: the write then fails and says why.
    std::error_code unexamined;
    // symlink_status does not follow links, so even a dangling link at that name keeps the record
    // from being written.
    if (std::filesystem::exists(std::filesystem::symlink_status(location, unexamined)))
        return;
    // write is either the injected writer or writeSidecarAtomically; its exceptions go to
    // consolidate, which records them.
    const std::vector<std::uint8_t> bytes = CitationSidecar::data(document.citation());
    write(bytes, location);
}

void ConsolidationCoordinator::writeSidecarAtomically(std::span<const std::uint8_t> bytes,
                                                      const std::filesystem::path& location)
{
    try {
        // The bytes are viewed as characters without copying; any other failure is rethrown to
        // writeSidecar's caller.
        VisualizationExportService::writeSafely(
            operations_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), location, {});
    } catch (const VisualizationExportLifecycleError& error) {
        // A record that is already there stays as it is, like one found before the write.
        if (error.kind() != VisualizationExportLifecycleError::Kind::destinationExists)
            throw;
    } catch (const FileOperationError& error) {
        // The same, for a record that appeared while this one was being written.
        if (error.errorNumber() != EEXIST)
            throw;
    }
}

QCoro::Task<std::vector<ConsolidationResult>>
ConsolidationCoordinator::consolidate(std::shared_ptr<BatchEntity> batch, NamingTemplate namingTemplate,
                                      FolderScheme folderScheme, StoreContext& context, SidecarWriter sidecarWriter)
{
    // Thrown before any folder is resolved or touched.
    if (batch->destinationBookmarkData().isEmpty())
        throw ConsolidationError(ConsolidationError::Kind::noDestination);
    const std::vector<Root> locations = resolveSourceRoots(*batch);
    // A bookmark that no longer resolves throws BookmarkError here, which
    // consolidationFailureDescription explains.
    const std::filesystem::path library =
        localPath(BookmarkStore(defaults_).resolveBookmarkData(batch->destinationBookmarkData()).toLocalFile());

    std::vector<Root> accessed{library};
    accessed.insert(accessed.end(), locations.begin(), locations.end());
    // Held in the coroutine frame, so access to the library and every source folder lasts across
    // the co_await until the run ends.
    const FolderAccess access(accessed);
    const std::vector<Root> roots = scanRoots(locations);

    const std::vector<std::shared_ptr<DocumentEntity>> accepted = acceptedDocuments(*batch);
    // Checked before planning, so one unreachable root fails the whole run before anything is
    // copied.
    for (const auto& document : accepted) {
        if (!rootAt(roots, document->sourceRootIndex()))
            throw ConsolidationError(ConsolidationError::Kind::unreachableSource);
    }
    std::unordered_map<UUID, ConsolidationSource> sources;
    std::unordered_map<UUID, std::string> contents;
    std::vector<ConsolidationItem> items;
    for (const auto& document : accepted) {
        ConsolidationItem item = consolidationItem(*document);
        // try_emplace keeps the first entry if an ID repeats.
        sources.try_emplace(item.id, *rootAt(roots, document->sourceRootIndex()),
                            document->relativePath().toStdString());
        contents.try_emplace(item.id, item.sha256);
        items.push_back(std::move(item));
    }
    std::vector<PlannedCopy> plan = ConsolidationPlanner::plan(items, namingTemplate, folderScheme);

    // The worker gets moved copies of the plan, sources and hashes; the batch itself is not used
    // inside it.
    auto copying = [this, plan = std::move(plan), sources = std::move(sources), contents = std::move(contents),
                    library] {
        ConsolidationExecutor executor(operations_, pending_);
        std::vector<ConsolidationResult> results = executor.execute(plan, sources, library, {});
        for (ConsolidationResult& result : results) {
            // A taken name that already holds the document's content is a copy an earlier run
            // made, for instance a rerun after a partial failure. It therefore counts as copied
            // and gets its sidecar.
            if (result.outcome.kind == Outcome::Kind::skippedExisting
                && holdsContent(library, result, contents.at(result.itemID)))
                result.outcome = Outcome::copied();
        }
        return results;
    };
    std::vector<ConsolidationResult> results = co_await offMainThread(std::move(copying));

    const DocumentsByID documents = documentsByID(*batch);
    // Callers may inject a writer; without one, records are written atomically through
    // operations_.
    const SidecarWriter write = sidecarWriter
        ? std::move(sidecarWriter)
        : SidecarWriter([this](std::span<const std::uint8_t> bytes, const std::filesystem::path& location) {
              writeSidecarAtomically(bytes, location);
          });
    for (ConsolidationResult& result : results) {
        const auto document = documents.find(result.itemID);
        // Only copied results whose document is still in the batch get a record.
        if (result.outcome.kind != Outcome::Kind::copied || document == documents.end())
            continue;
        try {
            writeSidecar(*document->second, result.destinationFilename, result.relativeDirectory, library, write);
        } catch (const std::exception& failure) {
            // The copy stays in the library; the record's failure is this document's outcome.
            result.outcome =
                Outcome::failed(ConsolidationError(ConsolidationError::Kind::sidecarFailed, writingFailureText(failure))
                                    .message()
                                    .toStdString());
        }
    }

    std::unordered_map<UUID, const ConsolidationResult*> byItem;
    // The first result per ID wins; documents with no result keep their earlier filename and
    // outcome.
    for (const ConsolidationResult& result : results)
        byItem.try_emplace(result.itemID, &result);
    for (const auto& [id, document] : documents) {
        const auto found = byItem.find(id);
        if (found == byItem.end())
            continue;
        document->setConsolidatedFilename(QString::fromStdString(found->second->destinationFilename));
        document->setConsolidationOutcome(QString::fromStdString(found->second->outcome.label()));
    }
    // A record failure also counts here, so the batch is marked incomplete even though its copy
    // exists; skipped results alone still give consolidated.
    const bool anyFailed = std::ranges::any_of(
        results, [](const ConsolidationResult& result) { return result.outcome.kind == Outcome::Kind::failed; });
    batch->setState(anyFailed ? BatchState::consolidationIncomplete : BatchState::consolidated);
    // One save after every document and the batch state are updated.
    context.save();
    co_return results;
}

QCoro::Task<bool> ConsolidationCoordinator::chooseConsolidationFolder(std::shared_ptr<BatchEntity> batch,
                                                                      FolderChoosing& chooser)
{
    const BookmarkStore bookmarks(defaults_);
    // Both bookmark failure types mean the folder cannot be used; other exceptions propagate.
    const auto usable = [&](const QByteArray& bookmark) {
        try {
            bookmarks.resolveBookmarkData(bookmark);
            return true;
        } catch (const BookmarkError&) {
            return false;
        } catch (const BookmarkRecordError&) {
            return false;
        }
    };
    // Order of preference: the batch's own folder, then the stored default, then asking the user.
    if (!batch->destinationBookmarkData().isEmpty()) {
        if (usable(batch->destinationBookmarkData()))
            co_return true;
        // The folder moved or was replaced: the user chooses again instead of every run failing.
        batch->setDestinationBookmarkData({});
    }
    // A usable stored default is adopted for this batch without asking.
    if (const auto library = bookmarks.resolveLibraryFolder(); library && usable(library->bookmark)) {
        batch->setDestinationBookmarkData(library->bookmark);
        co_return true;
    }

    const auto documents = AppModel::userDocumentsDirectory();
    // A single folder; the panel may create folders and starts in the documents directory,
    // suggesting a folder name.
    auto choosing = chooser.chooseFolders(
        {.allowsMultipleSelection = false,
         .canCreateDirectories = true,
         .prompt = Texts::tr("Use This Folder"),
         .message = Texts::tr("Quillbrae copies organized documents here. You can change it later."),
         .startFolder = documents ? documents->toLocalFile() : QString(),
         .suggestedName = QStringLiteral("Quillbrae Library")});
    const QList<QUrl> chosen = co_await choosing;
    // A cancelled panel or a non-local URL both answer false.
    if (chosen.isEmpty() || chosen.first().toLocalFile().isEmpty())
        co_return false;
    const QString path = chosen.first().toLocalFile();
    QByteArray bookmark;
    try {
        // The folder is created before the bookmark is made, so a freshly named folder can be
        // bookmarked; an existing folder is left as it is.
        std::filesystem::create_directories(localPath(path));
        bookmark = BookmarkRecord::make(path);
    } catch (const std::filesystem::filesystem_error&) {
        // Answering false is the whole report: the run does not start.
        co_return false;
    } catch (const BookmarkRecordError&) {
        co_return false;
    }
    // Stored both on the batch and as the default, so the next batch takes the second branch and
    // is not asked; sync writes the settings out now.
    batch->setDestinationBookmarkData(bookmark);
    defaults_.setValue(kLibraryBookmarkKey, bookmark);
    defaults_.sync();
    co_return true;
}

} // namespace quillbrae
