/*
 * Plans, carries out and undoes in-place renames of a batch's accepted documents, one source root
 * at a time. Each public entry resolves the batch's bookmarks, holds FolderAccess for its whole
 * run and derives scan roots from them. plannedRenamesByRoot groups accepted documents by root
 * index and asks RenamePlanner for a plan, checking names already present through existsAsSeen.
 * renameInPlace writes the intended journal and saves before RenameExecutor moves any file, then
 * rewrites the journal from the moves that happened and saves again; undoLastRename replays the
 * journal's reverse plans and drops the entries it restored. Documents' relative paths follow each
 * successful move through a map keyed by id.
 */
#include "FileOperations/RenameCoordinator.h"

#include "FileOperations/BatchFileWork.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "FileOperations/PlannedName.h"
#include "FileOperations/RenameExecutor.h"
#include "FileOperations/RenameItem.h"
#include "FileOperations/RenamePlanner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace quillbrae {
namespace {

using namespace BatchFileWork;

// Looks the text up under the "RenameCoordinator" context, so every user string below shares one
// translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("RenameCoordinator", text);
}

// Copies what the planner needs from a document: its id, current relative path, author, title and
// year; author and title stay absent when the document has none, and the year is absent unless it
// reads as a whole number.
RenameItem renameItem(const DocumentEntity& document)
{
    return {uuidOf(document.id()), document.relativePath().toStdString(), stdText(document.extractedAuthor()),
            stdText(document.extractedTitle()), yearValue(document)};
}

// An id with no document in the map is ignored, so a result for a document no longer in the batch
// changes nothing.
void setRelativePath(const DocumentsByID& documents, const UUID& id, const std::string& path)
{
    if (const auto found = documents.find(id); found != documents.end())
        found->second->setRelativePath(QString::fromStdString(path));
}

// Adds a run's entries to those still undoable. A file renamed again continues its own entry, so
// one undo takes it straight back to the name it had before the first run; an entry that has come
// back to its old name has nothing left to undo.
std::vector<RenameJournal::Entry> joined(std::vector<RenameJournal::Entry> kept,
                                         const std::vector<RenameJournal::Entry>& added)
{
    // Worked example: kept holds A at root 0 from a.pdf to b.pdf; an added A at root 0 from b.pdf
    // to c.pdf extends it to a.pdf to c.pdf, while an added A from b.pdf back to a.pdf turns it
    // into a.pdf to a.pdf, which the erase below removes. An added entry for another root or
    // another starting name is appended.
    for (const RenameJournal::Entry& entry : added) {
        const auto continued = std::ranges::find_if(kept, [&](const RenameJournal::Entry& earlier) {
            return earlier.itemID == entry.itemID && earlier.sourceRootIndex == entry.sourceRootIndex
                && earlier.newRelativePath == entry.oldRelativePath;
        });
        if (continued == kept.end())
            kept.push_back(entry);
        else
            continued->newRelativePath = entry.newRelativePath;
    }
    // Drops every entry, kept or newly appended, whose old and new path are equal, since undoing
    // it would move nothing.
    std::erase_if(kept,
                  [](const RenameJournal::Entry& entry) { return entry.oldRelativePath == entry.newRelativePath; });
    return kept;
}

// An empty list clears the journal instead of storing one with no entries.
void storeEntries(BatchEntity& batch, std::vector<RenameJournal::Entry> entries,
                  std::chrono::system_clock::time_point date)
{
    if (entries.empty())
        batch.setRenameJournal(std::nullopt);
    else
        batch.setRenameJournal(RenameJournal{std::move(entries), date});
}

// Picks the singular only for exactly one, so zero reads with the plural; the chosen text is
// translated before %1 is filled.
QString counted(std::int64_t count, const char* singular, const char* plural)
{
    return (count == 1 ? tr(singular) : tr(plural)).arg(count);
}

} // namespace

// A fixed, untranslated key per kind; a value outside the enum falls through to the plain class
// name.
const char* RenameError::what() const noexcept
{
    switch (kind_) {
    case Kind::unreachableSource:
        return "RenameError.unreachableSource";
    case Kind::unreadableUndoRecord:
        return "RenameError.unreadableUndoRecord";
    }
    return "RenameError";
}

// The translated sentence for the user; a value outside the enum gives an empty string.
QString RenameError::message() const
{
    switch (kind_) {
    case Kind::unreachableSource:
        return tr("Quillbrae couldn't reach one of the original folders. Add the folder again, then retry.");
    case Kind::unreadableUndoRecord:
        return tr("Quillbrae couldn't read the record of the last rename, so it can't be undone. "
                  "Your files keep their current names.");
    }
    return {};
}

QString renameFailureDescription(const std::exception& failure)
{
    // A RenameError, matched by its dynamic type, speaks for itself; any other exception takes the
    // app's general description.
    if (const auto* rename = dynamic_cast<const RenameError*>(&failure))
        return rename->message();
    return localizedDescription(failure);
}

QString renameFailureText(const std::string& reason)
{
    // The known reason constants get their own sentences; both escape reasons share the
    // folder-access sentence.
    if (reason == RenameResult::missingSourceMessage)
        return tr("The original file couldn't be found.");
    if (reason == RenameResult::destinationEscapesMessage || reason == RenameResult::sourceEscapesMessage)
        return tr("The saved folder access no longer matched the original file. Add the folder again, then retry.");
    // Any other reason is shown as given, ending in a full stop: "Permission denied" becomes
    // "Permission denied.".
    const QString text = QString::fromStdString(reason);
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

RenameRunReport::RenameRunReport(const std::vector<RenameResult>& results)
{
    // Only the first failure's reason reaches the message; later failures are counted but not
    // described. Cancelled results are counted nowhere.
    std::optional<std::string> firstReason;
    for (const RenameResult& result : results) {
        switch (result.outcome.kind) {
        case RenameResult::Outcome::Kind::renamed:
            ++renamed;
            break;
        case RenameResult::Outcome::Kind::skippedExisting:
            ++conflicts;
            break;
        case RenameResult::Outcome::Kind::failed:
            ++failed;
            if (!firstReason)
                firstReason = result.outcome.message;
            break;
        case RenameResult::Outcome::Kind::cancelled:
            break;
        }
    }
    // Sentences go in a fixed order: failures, conflicts, then the undo note. Example: 3 renamed,
    // 1 conflict and no failure give the conflict sentence followed by "The 3 successful renames
    // can be undone."; a run with only renames gives no sentence and leaves errorMessage absent.
    QStringList sentences;
    // firstReason is always set here, because the first failed result that raised the count above
    // zero assigned it.
    if (failed > 0)
        sentences << counted(failed, "Quillbrae couldn't rename %1 file.", "Quillbrae couldn't rename %1 files.") + " "
                + renameFailureText(*firstReason);
    if (conflicts > 0)
        sentences << counted(conflicts,
                             "%1 file was left unchanged because the proposed name already exists. Nothing was "
                             "overwritten.",
                             "%1 files were left unchanged because the proposed name already exists. Nothing was "
                             "overwritten.");
    // The undo note is added only beside a warning; a run that went through alone needs no
    // message.
    if (renamed > 0 && !sentences.isEmpty())
        sentences << counted(renamed, "The %1 successful rename can be undone.",
                             "The %1 successful renames can be undone.");
    if (!sentences.isEmpty())
        errorMessage = sentences.join(QLatin1Char(' '));
}

// pending_ works through the same file operations as the executors built later, with its records
// kept in pendingFolder.
RenameCoordinator::RenameCoordinator(FileOperations& operations, std::filesystem::path pendingFolder)
    : operations_(operations), pending_(operations, std::move(pendingFolder))
{
}

// Both statics are built on the first call and live until the program ends; the pending folder
// sits in the folder holding the object store's default location, its path encoded for the file
// system by QFile::encodeName.
RenameCoordinator& RenameCoordinator::standard()
{
    static SystemFileOperations operations;
    static RenameCoordinator coordinator(
        operations,
        std::filesystem::path(QFile::encodeName(QFileInfo(ObjectStore::defaultLocation()).path()).toStdString())
            / PendingFileOperations::folderName);
    return coordinator;
}

FileDescriptor RenameCoordinator::containingFolder(const std::filesystem::path& root, const RelativePath& path)
{
    try {
        const FileDescriptor rootFolder = operations_.openFolder(root);
        return operations_.openContainingFolder(rootFolder.get(), path, false);
    } catch (const FileOperationError&) {
        // A folder that cannot be reached holds nothing these tests can see; a move into or out
        // of it then fails on its own and reports why.
        return {};
    }
}

bool RenameCoordinator::existsAsSeen(const std::filesystem::path& root, const std::string& relativePath)
{
    // A path that does not parse, or whose folder cannot be opened, counts as not existing, so the
    // planner may choose that name.
    const std::optional<RelativePath> path = RelativePath::parse(relativePath);
    const FileDescriptor folder = path ? containingFolder(root, *path) : FileDescriptor();
    if (!folder.isOpen())
        return false;
    // Each name in the folder is reduced to the same comparison key as the wanted name; one match
    // is enough, so a name that differs only in case counts as taken.
    const std::string key = PlannedName::comparisonKey(path->name());
    try {
        return std::ranges::any_of(operations_.names(folder.get()),
                                   [&](const std::string& name) { return PlannedName::comparisonKey(name) == key; });
    } catch (const FileOperationError&) {
        // As above: an unreadable folder shows no names.
        return false;
    }
}

bool RenameCoordinator::existsExactly(const std::filesystem::path& root, const std::string& relativePath)
{
    const std::optional<RelativePath> path = RelativePath::parse(relativePath);
    const FileDescriptor folder = path ? containingFolder(root, *path) : FileDescriptor();
    try {
        // isOpen is tested first, so an unparseable path, which leaves the folder closed, never
        // reaches path->name().
        return folder.isOpen() && operations_.exists(folder.get(), path->name());
    } catch (const FileOperationError&) {
        // Unknown counts as absent: the entry is then moved back, and the move reports why not.
        return false;
    }
}

RenameCoordinator::PlansByRoot RenameCoordinator::plannedRenamesByRoot(const BatchEntity& batch,
                                                                       const std::vector<Root>& roots,
                                                                       NamingTemplate namingTemplate)
{
    // std::map keeps the groups, and so the plans and the runs, in ascending root index; within a
    // group documents keep the order acceptedDocuments gives them.
    std::map<std::int64_t, std::vector<RenameItem>> groups;
    for (const auto& document : acceptedDocuments(batch))
        groups[document->sourceRootIndex()].push_back(renameItem(*document));
    PlansByRoot plans;
    for (const auto& [index, items] : groups) {
        // A root that cannot be reached still gets a plan, with every name seen as free; the dry
        // run counts it, and renameInPlace refuses the whole run when such a plan is not empty.
        const Root root = rootAt(roots, index);
        std::vector<PlannedRename> plan = RenamePlanner::plan(
            items, namingTemplate, [&](const std::string& path) { return root && existsAsSeen(*root, path); });
        // Roots whose documents all keep their names leave no entry, so an unreachable root with
        // nothing to rename never blocks a run.
        if (!plan.empty())
            plans.emplace(index, std::move(plan));
    }
    return plans;
}

RenameDryRun RenameCoordinator::renameDryRun(const BatchEntity& batch, NamingTemplate namingTemplate)
{
    std::vector<Root> locations;
    // Only an undecodable archive is caught here; any other exception from resolving the roots
    // propagates.
    try {
        locations = resolveSourceRoots(batch);
    } catch (const SourceBookmarkArchiveError&) {
        // Counting goes on as if no folder could be reached; the run reports the archive.
    }
    // Access stays started until the function returns, covering every folder the planner looks
    // into.
    const FolderAccess access(locations);
    const std::vector<Root> roots = scanRoots(locations);

    std::int64_t toRename = 0;
    for (const auto& [index, plan] : plannedRenamesByRoot(batch, roots, namingTemplate))
        toRename += std::int64_t(plan.size());
    // Example: 10 documents, 7 accepted and 4 planned renames give 4 to rename, 3 already named
    // and 3 not accepted.
    const auto acceptedCount = std::int64_t(acceptedDocuments(batch).size());
    const auto documentCount = std::int64_t(batch.documents().size());
    return {toRename, acceptedCount - toRename, documentCount - acceptedCount};
}

std::vector<RenameResult> RenameCoordinator::renameInPlace(BatchEntity& batch, NamingTemplate namingTemplate,
                                                           StoreContext& context)
{
    // Unlike the dry run, an undecodable archive throws here, before anything is written.
    const std::vector<Root> locations = resolveSourceRoots(batch);
    const FolderAccess access(locations);
    const std::vector<Root> roots = scanRoots(locations);

    const PlansByRoot plans = plannedRenamesByRoot(batch, roots, namingTemplate);
    // Every needed root is checked before the journal is touched, so an unreachable one stops the
    // run with nothing saved or moved.
    for (const auto& [index, plan] : plans) {
        if (!rootAt(roots, index))
            throw RenameError(RenameError::Kind::unreachableSource);
    }

    // The raw bytes are kept so that a run that renames nothing can put the journal back exactly
    // as stored, even one that does not decode; kept is empty when it does not decode.
    const QByteArray storedJournal = batch.renameJournalData();
    const std::optional<RenameJournal> undoable = batch.renameJournal();
    const std::vector<RenameJournal::Entry> kept = undoable ? undoable->entries : std::vector<RenameJournal::Entry>();
    const auto now = std::chrono::system_clock::now();
    // The intended journal joins the earlier undoable entries with every planned move, so a run
    // cut short between moves still leaves undo entries for the files that did move.
    if (!plans.empty()) {
        std::vector<RenameJournal::Entry> intended;
        for (const auto& [index, plan] : plans) {
            for (const PlannedRename& rename : plan)
                intended.push_back({rename.itemID, int(index), rename.oldRelativePath, rename.newRelativePath});
        }
        storeEntries(batch, joined(kept, intended), now);
        // A failed save rolls the context back and stops the run before any file moves.
        context.save();
    }

    const DocumentsByID documents = documentsByID(batch);
    RenameExecutor executor(operations_, pending_);
    std::vector<RenameResult> results;
    std::vector<RenameJournal::Entry> renamed;
    // Plans run in ascending root order; each successful move updates its document's path and is
    // recorded as an entry.
    for (const auto& [index, plan] : plans) {
        const std::filesystem::path root = *rootAt(roots, index);
        for (RenameResult& result : executor.execute(plan, root, {})) {
            if (result.outcome.kind == RenameResult::Outcome::Kind::renamed) {
                setRelativePath(documents, result.itemID, result.newRelativePath);
                renamed.push_back({result.itemID, int(index), result.oldRelativePath, result.newRelativePath});
            }
            results.push_back(std::move(result));
        }
    }
    // With no move done the journal goes back to its stored bytes, dropping the intended entries;
    // otherwise it is rewritten from the moves that actually happened, dated at this run. The save
    // then stores these paths and the journal together.
    if (renamed.empty())
        batch.setRenameJournalData(storedJournal);
    else
        storeEntries(batch, joined(kept, renamed), now);
    context.save();
    return results;
}

std::vector<RenameResult> RenameCoordinator::undoLastRename(BatchEntity& batch, StoreContext& context)
{
    // Roots are resolved first, so an undecodable archive throws even when the batch keeps no
    // journal.
    const std::vector<Root> locations = resolveSourceRoots(batch);
    const FolderAccess access(locations);
    const std::vector<Root> roots = scanRoots(locations);

    // No stored journal means nothing to undo: empty results, and nothing is saved.
    if (batch.renameJournalData().isEmpty())
        return {};
    const std::optional<RenameJournal> journal = batch.renameJournal();
    if (!journal)
        throw RenameError(RenameError::Kind::unreadableUndoRecord);
    // Every root the journal names must be reachable before any file moves back.
    for (const int index : journal->sourceRootIndexes()) {
        if (!rootAt(roots, index))
            throw RenameError(RenameError::Kind::unreachableSource);
    }

    const DocumentsByID documents = documentsByID(batch);
    RenameExecutor executor(operations_, pending_);
    std::vector<RenameResult> results;
    std::set<UUID> restored;
    for (const int index : journal->sourceRootIndexes()) {
        const std::filesystem::path root = *rootAt(roots, index);
        std::vector<PlannedRename> plan;
        for (PlannedRename& rename : journal->reversePlan(index)) {
            // Written before its move, the entry of a run cut short may name a file that never
            // moved: it lies under its old name, and its new one is free.
            if (rename.oldRelativePath != rename.newRelativePath && !existsExactly(root, rename.oldRelativePath)
                && existsExactly(root, rename.newRelativePath)) {
                // Such an entry counts as already restored: the document takes the reverse move's
                // target path and the entry is dropped, with no move and no result reported for
                // it.
                setRelativePath(documents, rename.itemID, rename.newRelativePath);
                restored.insert(rename.itemID);
                continue;
            }
            plan.push_back(std::move(rename));
        }
        // A reverse move that fails or meets an existing name leaves its entry in the journal, so
        // the undo can be tried again.
        for (RenameResult& result : executor.execute(plan, root, {})) {
            if (result.outcome.kind == RenameResult::Outcome::Kind::renamed) {
                setRelativePath(documents, result.itemID, result.newRelativePath);
                restored.insert(result.itemID);
            }
            results.push_back(std::move(result));
        }
    }

    // Entries are removed by item id, so a restored item loses every entry it has; the journal
    // keeps its original date and is cleared once no entry remains.
    std::vector<RenameJournal::Entry> remaining = journal->entries;
    std::erase_if(remaining, [&](const RenameJournal::Entry& entry) { return restored.contains(entry.itemID); });
    storeEntries(batch, std::move(remaining), journal->date);
    context.save();
    return results;
}

} // namespace quillbrae
