#include "LibraryFiles/RenameCoordinator.h"

#include "LibraryFiles/BatchFileWork.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Foundation/OffMainThread.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Foundation/StoredEntityUUID.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "FileOperations/PlannedName.h"
#include "FileOperations/RenameExecutor.h"
#include "FileOperations/RenameItem.h"
#include "FileOperations/RenamePlanner.h"
#include "Platform/Cancellation.h"
#include "Platform/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

namespace quillbrae {
namespace {

using namespace BatchFileWork;

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(RenameCoordinator)
};

void setRelativePath(const DocumentsByID& documents, const UUID& id, const std::string& path)
{
    if (const auto found = documents.find(id); found != documents.end())
        found->second->setRelativePath(QString::fromStdString(path));
}

// Where each moved file lies now, by the document it belongs to.
using NewPaths = std::vector<std::pair<UUID, std::string>>;

// Lets the event loop turn twice: once for what the last save set off (the screens that show the
// documents read them again), once more before the next save, so that no turn holds both.
QCoro::Task<> letTheScreensCatchUp()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Saves the documents' new paths a slice per turn of the event loop, so that thousands of them
// never hold up the window. The journal goes with the last slice: until then the stored one still
// lists every rename of the run, as it does while files move. A failed save throws
// ObjectStoreError; the slices before it stay saved.
QCoro::Task<> saveNewPaths(DocumentsByID documents, NewPaths paths, std::shared_ptr<BatchEntity> batch,
                           QByteArray journal, StoreContext& context)
{
    for (std::size_t begin = 0;; begin += RenameCoordinator::kPathsPerSave) {
        // The first slice too: the turn that took over the moved files' results is done.
        co_await letTheScreensCatchUp();
        const std::size_t end = std::min(paths.size(), begin + RenameCoordinator::kPathsPerSave);
        for (std::size_t index = begin; index < end; ++index)
            setRelativePath(documents, paths[index].first, paths[index].second);
        if (end == paths.size()) {
            batch->setRenameJournalData(journal);
            context.save();
            co_return;
        }
        context.save();
    }
}

// Adds a run's entries to those still undoable. A file renamed again continues its own entry, so
// one undo takes it straight back to the name it had before the first run; an entry that has come
// back to its old name has nothing left to undo. Where two entries could be continued, the earlier
// one is.
std::vector<RenameJournal::Entry> joined(std::vector<RenameJournal::Entry> kept,
                                         const std::vector<RenameJournal::Entry>& added)
{
    // The entries by where their file lies now, so that a run of thousands stays linear.
    using Place = std::tuple<UUID, int, std::string>;
    std::map<Place, std::set<std::size_t>> entriesAt;
    for (std::size_t index = 0; index < kept.size(); ++index)
        entriesAt[{kept[index].itemID, kept[index].sourceRootIndex, kept[index].newRelativePath}].insert(index);
    for (const RenameJournal::Entry& entry : added) {
        const auto found = entriesAt.find({entry.itemID, entry.sourceRootIndex, entry.oldRelativePath});
        std::size_t index = kept.size();
        if (found == entriesAt.end()) {
            kept.push_back(entry);
        } else {
            index = *found->second.begin();
            found->second.erase(found->second.begin());
            if (found->second.empty())
                entriesAt.erase(found);
            kept[index].newRelativePath = entry.newRelativePath;
        }
        entriesAt[{kept[index].itemID, kept[index].sourceRootIndex, kept[index].newRelativePath}].insert(index);
    }
    std::erase_if(kept,
                  [](const RenameJournal::Entry& entry) { return entry.oldRelativePath == entry.newRelativePath; });
    return kept;
}

// The stored form of the entries still undoable: empty data for none.
QByteArray journalData(std::vector<RenameJournal::Entry> entries, std::chrono::system_clock::time_point date)
{
    if (entries.empty())
        return {};
    return BatchEntity::encodeRenameJournal(RenameJournal{std::move(entries), date});
}

// True when something lies at the path below the root (exact name, no link followed on the way).
// Unknown counts as absent: the entry is then moved back, and the move reports why not.
bool existsExactly(FileOperations& operations, const std::filesystem::path& root, const std::string& relativePath)
{
    const std::optional<RelativePath> path = RelativePath::parse(relativePath);
    if (!path)
        return false;
    try {
        const FileDescriptor rootFolder = operations.openFolder(root);
        const FileDescriptor folder = operations.openContainingFolder(rootFolder.get(), *path, false);
        return operations.exists(folder.get(), path->name());
    } catch (const FileOperationError&) {
        return false;
    }
}

// The names of the folders below one root that a plan looks into, each read once, in the form
// they are compared in: as the user sees them, so that a plan never puts a name beside one that
// differs only in case or in the Unicode form of its letters. A folder that cannot be read shows
// no names; a move into it then fails on its own and reports why.
class NamesAsSeen {
public:
    NamesAsSeen(FileOperations& operations, std::filesystem::path root)
        : operations_(operations), root_(std::move(root))
    {
    }

    bool contains(const std::string& relativePath)
    {
        const std::optional<RelativePath> path = RelativePath::parse(relativePath);
        if (!path)
            return false;
        auto names = keysByFolder_.find(path->folders());
        if (names == keysByFolder_.end())
            names = keysByFolder_.emplace(path->folders(), read(*path)).first;
        return names->second.contains(PlannedName::comparisonKey(path->name()));
    }

private:
    std::unordered_set<std::string> read(const RelativePath& path)
    {
        std::unordered_set<std::string> keys;
        try {
            const FileDescriptor rootFolder = operations_.openFolder(root_);
            const FileDescriptor folder = operations_.openContainingFolder(rootFolder.get(), path, false);
            for (const std::string& name : operations_.names(folder.get()))
                keys.insert(PlannedName::comparisonKey(name));
        } catch (const FileOperationError&) {
        }
        return keys;
    }

    FileOperations& operations_;
    std::filesystem::path root_;
    std::map<std::vector<std::string>, std::unordered_set<std::string>> keysByFolder_;
};

// The files a rename or an undo has handled, announced to the main thread as they grow.
class ProgressCount {
public:
    ProgressCount(const RenameRunControl& control, std::int64_t total) : control_(control), total_(total) { }

    std::int64_t total() const { return total_; }

    void add(std::int64_t handled)
    {
        handled_ += handled;
        if (!control_.progress)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [progress = control_.progress, handled = handled_, total = total_] { progress(handled, total); },
            Qt::QueuedConnection);
    }

private:
    const RenameRunControl& control_;
    std::int64_t total_;
    std::int64_t handled_ = 0;
};

// Carries out one root's plan a piece at a time, so that the progress moves while it runs. The
// executor looks at the stop token before every file.
std::vector<RenameResult> executeInPieces(RenameExecutor& executor, const std::vector<PlannedRename>& plan,
                                          const std::filesystem::path& root, const RenameRunControl& control,
                                          ProgressCount& progress)
{
    // About a hundred steps for the whole run, whatever its size.
    const auto pieceSize = std::clamp<std::size_t>(std::size_t(progress.total() / 100), 1, 256);
    std::vector<RenameResult> results;
    results.reserve(plan.size());
    for (std::size_t start = 0; start < plan.size(); start += pieceSize) {
        const std::size_t end = std::min(plan.size(), start + pieceSize);
        const std::vector<PlannedRename> piece(plan.begin() + std::ptrdiff_t(start),
                                               plan.begin() + std::ptrdiff_t(end));
        for (RenameResult& result : executor.execute(piece, root, control.stopToken))
            results.push_back(std::move(result));
        progress.add(std::int64_t(end - start));
    }
    return results;
}

} // namespace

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

QString RenameError::message() const
{
    switch (kind_) {
    case Kind::unreachableSource:
        return Texts::tr("Quillbrae couldn't reach one of the original folders. Add the folder again, then retry.");
    case Kind::unreadableUndoRecord:
        return Texts::tr("Quillbrae couldn't read the record of the last rename, so it can't be undone. "
                         "Your files keep their current names.");
    }
    return {};
}

QString renameFailureDescription(const std::exception& failure)
{
    if (const auto* rename = dynamic_cast<const RenameError*>(&failure))
        return rename->message();
    return localizedDescription(failure);
}

QString renameFailureText(const std::string& reason)
{
    if (reason == RenameResult::missingSourceMessage)
        return Texts::tr("The original file couldn't be found.");
    if (reason == RenameResult::destinationEscapesMessage || reason == RenameResult::sourceEscapesMessage)
        return Texts::tr(
            "The saved folder access no longer matched the original file. Add the folder again, then retry.");
    const QString text = QString::fromStdString(reason);
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

RenameRunReport::RenameRunReport(const std::vector<RenameResult>& results)
{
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
    QStringList sentences;
    if (failed > 0)
        // Each singular is its own sentence so English reads right with no translator installed.
        sentences << (failed == 1
                          ? QCoreApplication::translate("RenameCoordinator", "Quillbrae couldn't rename 1 file. %1")
                          : QCoreApplication::translate("RenameCoordinator", "Quillbrae couldn't rename %n files. %1",
                                                        nullptr, int(failed)))
                         .arg(renameFailureText(*firstReason));
    if (conflicts > 0)
        sentences << (conflicts == 1
                          ? QCoreApplication::translate("RenameCoordinator",
                                                        "1 file was left unchanged because the proposed name already "
                                                        "exists. Nothing was overwritten.")
                          : QCoreApplication::translate("RenameCoordinator",
                                                        "%n files were left unchanged because the proposed name "
                                                        "already exists. Nothing was overwritten.",
                                                        nullptr, int(conflicts)));
    if (renamed > 0 && !sentences.isEmpty())
        sentences << (renamed == 1
                          ? QCoreApplication::translate("RenameCoordinator", "The 1 successful rename can be undone.")
                          : QCoreApplication::translate("RenameCoordinator", "The %n successful renames can be undone.",
                                                        nullptr, int(renamed)));
    if (!sentences.isEmpty())
        errorMessage = sentences.join(QLatin1Char(' '));
}

struct RenameCoordinator::PlanInput {
    // An accepted document's fields, as the plan reads them.
    struct Document {
        QUuid id;
        std::int64_t sourceRootIndex = 0;
        QString relativePath;
        std::optional<QString> author;
        std::optional<QString> title;
        std::optional<QString> year;

        RenameItem renameItem() const
        {
            return {uuidOf(id), relativePath.toStdString(), stdText(author), stdText(title), yearValue(year)};
        }
    };

    std::vector<Root> roots;
    // In the batch's order.
    std::vector<Document> accepted;
    NamingTemplate namingTemplate;
    std::int64_t documentCount = 0;
};

struct RenameCoordinator::Planned {
    PlansByRoot plans;
    // The entries of the journal stored before the run, still undoable.
    std::vector<RenameJournal::Entry> kept;
    // Those and every rename the plan is about to make: saved before any file moves.
    QByteArray intendedJournal;
};

struct RenameCoordinator::Moved {
    std::vector<RenameResult> results;
    // The kept entries and the renames that happened; absent when none happened.
    std::optional<QByteArray> journal;
};

struct RenameCoordinator::Undone {
    std::vector<RenameResult> results;
    // Entries written before a move that never happened, whose file lies under its old name
    // still: the item's id, with that name.
    std::vector<std::pair<UUID, std::string>> neverMoved;
    // The entries not undone.
    QByteArray journal;
};

RenameCoordinator::RenameCoordinator(FileOperations& operations, std::filesystem::path pendingFolder)
    : operations_(operations), pending_(operations, std::move(pendingFolder))
{
}

RenameCoordinator& RenameCoordinator::standard()
{
    static SystemFileOperations operations;
    static RenameCoordinator coordinator(
        operations,
        std::filesystem::path(QFile::encodeName(QFileInfo(ObjectStore::defaultLocation()).path()).toStdString())
            / PendingFileOperations::folderName);
    return coordinator;
}

RenameCoordinator::PlanInput RenameCoordinator::planInput(const Documents& documents, std::vector<Root> roots,
                                                          NamingTemplate namingTemplate)
{
    PlanInput input{.roots = std::move(roots), .namingTemplate = namingTemplate};
    input.documentCount = std::int64_t(documents.size());
    for (const auto& document : documents) {
        if (document->isAccepted())
            input.accepted.push_back({document->id(), document->sourceRootIndex(), document->relativePath(),
                                      document->extractedAuthor(), document->extractedTitle(),
                                      document->extractedYear()});
    }
    return input;
}

RenameCoordinator::PlansByRoot RenameCoordinator::plannedRenamesByRoot(const PlanInput& input,
                                                                       const std::stop_token& stopToken)
{
    std::map<std::int64_t, std::vector<RenameItem>> itemsByRoot;
    for (const PlanInput::Document& document : input.accepted)
        itemsByRoot[document.sourceRootIndex].push_back(document.renameItem());
    PlansByRoot plans;
    for (const auto& [index, items] : itemsByRoot) {
        const Root root = rootAt(input.roots, index);
        std::optional<NamesAsSeen> names;
        if (root)
            names.emplace(operations_, *root);
        std::vector<PlannedRename> plan =
            RenamePlanner::plan(items, input.namingTemplate, [&](const std::string& path) {
                throwIfCancelled(stopToken);
                return names && names->contains(path);
            });
        if (!plan.empty())
            plans.emplace(index, std::move(plan));
    }
    return plans;
}

QCoro::Task<RenameDryRun> RenameCoordinator::renameDryRun(std::shared_ptr<BatchEntity> batch,
                                                          NamingTemplate namingTemplate, std::stop_token stopToken)
{
    std::vector<Root> locations;
    try {
        locations = resolveSourceRoots(*batch);
    } catch (const SourceBookmarkArchiveError&) {
        // Counting goes on as if no folder could be reached; the run reports the archive.
    }
    const FolderAccess access(locations);
    auto input = std::make_shared<const PlanInput>(planInput(batch->documents(), scanRoots(locations), namingTemplate));

    auto count = [this, input, stopToken] {
        RenameDryRun dryRun;
        for (const PlanInput::Document& document : input->accepted) {
            RenameItem item = document.renameItem();
            if (!dryRun.sample
                || compareCanonicalOrder(item.currentRelativePath, dryRun.sample->currentRelativePath) < 0)
                dryRun.sample = std::move(item);
        }
        const std::scoped_lock working(fileWork_);
        for (const auto& [index, renames] : plannedRenamesByRoot(*input, stopToken))
            dryRun.toRename += std::int64_t(renames.size());
        const auto acceptedCount = std::int64_t(input->accepted.size());
        dryRun.alreadyNamed = acceptedCount - dryRun.toRename;
        dryRun.notAccepted = input->documentCount - acceptedCount;
        return dryRun;
    };
    auto counting = offMainThread(std::move(count));
    co_return co_await counting;
}

RenameCoordinator::Planned RenameCoordinator::plan(const PlanInput& input, const QByteArray& storedJournal,
                                                   std::chrono::system_clock::time_point date,
                                                   const std::stop_token& stopToken)
{
    Planned planned{.plans = plannedRenamesByRoot(input, stopToken)};
    // A journal that cannot be read has nothing left to undo.
    if (const std::optional<RenameJournal> undoable = BatchEntity::decodeRenameJournal(storedJournal))
        planned.kept = undoable->entries;
    std::vector<RenameJournal::Entry> intended;
    for (const auto& [index, renames] : planned.plans) {
        for (const PlannedRename& rename : renames)
            intended.push_back({rename.itemID, int(index), rename.oldRelativePath, rename.newRelativePath});
    }
    planned.intendedJournal = journalData(joined(planned.kept, intended), date);
    return planned;
}

RenameCoordinator::Moved RenameCoordinator::move(const Planned& planned, const std::vector<Root>& roots,
                                                 std::chrono::system_clock::time_point date,
                                                 const RenameRunControl& control)
{
    std::int64_t total = 0;
    for (const auto& [index, plan] : planned.plans)
        total += std::int64_t(plan.size());
    ProgressCount progress(control, total);
    RenameExecutor executor(operations_, pending_);
    Moved moved;
    std::vector<RenameJournal::Entry> renamed;
    for (const auto& [index, plan] : planned.plans) {
        for (RenameResult& result : executeInPieces(executor, plan, *rootAt(roots, index), control, progress)) {
            if (result.outcome.kind == RenameResult::Outcome::Kind::renamed)
                renamed.push_back({result.itemID, int(index), result.oldRelativePath, result.newRelativePath});
            moved.results.push_back(std::move(result));
        }
    }
    if (!renamed.empty())
        moved.journal = journalData(joined(planned.kept, renamed), date);
    return moved;
}

QCoro::Task<std::vector<RenameResult>> RenameCoordinator::renameInPlace(std::shared_ptr<BatchEntity> batch,
                                                                        NamingTemplate namingTemplate,
                                                                        StoreContext& context, RenameRunControl control)
{
    const std::vector<Root> locations = resolveSourceRoots(*batch);
    const FolderAccess access(locations);
    const Documents all = batch->documents();
    auto input = std::make_shared<const PlanInput>(planInput(all, scanRoots(locations), namingTemplate));
    DocumentsByID documents = documentsByID(all);
    const QByteArray storedJournal = batch->renameJournalData();
    const auto now = std::chrono::system_clock::now();

    auto makePlan = [this, input, storedJournal, now, stopToken = control.stopToken] {
        const std::scoped_lock working(fileWork_);
        return plan(*input, storedJournal, now, stopToken);
    };
    auto planning = offMainThread(std::move(makePlan));
    auto planned = std::make_shared<const Planned>(co_await planning);
    for (const auto& [index, renames] : planned->plans) {
        if (!rootAt(input->roots, index))
            throw RenameError(RenameError::Kind::unreachableSource);
    }
    if (!planned->plans.empty()) {
        batch->setRenameJournalData(planned->intendedJournal);
        // A failed save rolls the context back and stops the run before any file moves.
        context.save();
    }

    auto moveFiles = [this, planned, input, now, control] {
        const std::scoped_lock working(fileWork_);
        return move(*planned, input->roots, now, control);
    };
    auto moving = offMainThread(std::move(moveFiles));
    Moved moved = co_await moving;

    NewPaths paths;
    for (const RenameResult& result : moved.results) {
        if (result.outcome.kind == RenameResult::Outcome::Kind::renamed)
            paths.emplace_back(result.itemID, result.newRelativePath);
    }
    auto saving =
        saveNewPaths(std::move(documents), std::move(paths), batch, moved.journal.value_or(storedJournal), context);
    co_await saving;
    co_return std::move(moved.results);
}

RenameCoordinator::Undone RenameCoordinator::undo(const std::vector<Root>& roots, const QByteArray& storedJournal,
                                                  const RenameRunControl& control)
{
    const std::optional<RenameJournal> journal = BatchEntity::decodeRenameJournal(storedJournal);
    if (!journal)
        throw RenameError(RenameError::Kind::unreadableUndoRecord);
    for (const int index : journal->sourceRootIndexes()) {
        if (!rootAt(roots, index))
            throw RenameError(RenameError::Kind::unreachableSource);
    }

    ProgressCount progress(control, std::int64_t(journal->entries.size()));
    RenameExecutor executor(operations_, pending_);
    Undone undone;
    std::set<UUID> restored;
    for (const int index : journal->sourceRootIndexes()) {
        const std::filesystem::path root = *rootAt(roots, index);
        std::vector<PlannedRename> plan;
        for (PlannedRename& rename : journal->reversePlan(index)) {
            // Written before its move, the entry of a run cut short may name a file that never
            // moved: it lies under its old name, and its new one is free.
            if (rename.oldRelativePath != rename.newRelativePath
                && !existsExactly(operations_, root, rename.oldRelativePath)
                && existsExactly(operations_, root, rename.newRelativePath)) {
                undone.neverMoved.emplace_back(rename.itemID, rename.newRelativePath);
                restored.insert(rename.itemID);
                progress.add(1);
                continue;
            }
            plan.push_back(std::move(rename));
        }
        for (RenameResult& result : executeInPieces(executor, plan, root, control, progress)) {
            if (result.outcome.kind == RenameResult::Outcome::Kind::renamed)
                restored.insert(result.itemID);
            undone.results.push_back(std::move(result));
        }
    }
    std::vector<RenameJournal::Entry> remaining = journal->entries;
    std::erase_if(remaining, [&](const RenameJournal::Entry& entry) { return restored.contains(entry.itemID); });
    undone.journal = journalData(std::move(remaining), journal->date);
    return undone;
}

QCoro::Task<std::vector<RenameResult>>
RenameCoordinator::undoLastRename(std::shared_ptr<BatchEntity> batch, StoreContext& context, RenameRunControl control)
{
    const std::vector<Root> locations = resolveSourceRoots(*batch);
    const FolderAccess access(locations);
    const QByteArray storedJournal = batch->renameJournalData();
    if (storedJournal.isEmpty())
        co_return {};
    DocumentsByID documents = documentsByID(batch->documents());

    auto reverse = [this, roots = scanRoots(locations), storedJournal, control] {
        const std::scoped_lock working(fileWork_);
        return undo(roots, storedJournal, control);
    };
    auto reversing = offMainThread(std::move(reverse));
    Undone undone = co_await reversing;

    NewPaths paths(undone.neverMoved.begin(), undone.neverMoved.end());
    for (const RenameResult& result : undone.results) {
        if (result.outcome.kind == RenameResult::Outcome::Kind::renamed)
            paths.emplace_back(result.itemID, result.newRelativePath);
    }
    auto saving = saveNewPaths(std::move(documents), std::move(paths), batch, undone.journal, context);
    co_await saving;
    co_return std::move(undone.results);
}

} // namespace quillbrae
