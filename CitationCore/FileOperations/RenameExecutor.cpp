#include "FileOperations/RenameExecutor.h"

#include "Platform/UUID.h"

#include <cerrno>
#include <optional>

namespace quillbrae {

namespace {

using Outcome = RenameResult::Outcome;

bool isEscape(const FileOperationError& error)
{
    return error.kind() == FileOperationError::Kind::escapesRoot;
}

} // namespace

std::vector<RenameResult> RenameExecutor::execute(const std::vector<PlannedRename>& plan,
                                                  const std::filesystem::path& root, std::stop_token stopToken)
{
    std::vector<RenameResult> results;
    results.reserve(plan.size());
    if (plan.empty())
        return results;
    try {
        pending_.recover();
    } catch (const FileOperationError&) {
        // The records' folder cannot be read: a case-only rename of this run, which must write
        // its record there first, reports why; the other renames need no record.
    }

    FileDescriptor rootFolder;
    std::optional<Outcome> rootFailure;
    try {
        rootFolder = operations_.openFolder(root);
    } catch (const FileOperationError& error) {
        rootFailure = Outcome::failed(describe(error));
    }

    for (const PlannedRename& rename : plan) {
        Outcome outcome = Outcome::cancelled();
        if (!stopToken.stop_requested())
            outcome = rootFailure ? *rootFailure : renameOne(rename, root, rootFolder.get());
        results.push_back({rename.itemID, rename.oldRelativePath, rename.newRelativePath, std::move(outcome)});
    }
    return results;
}

Outcome RenameExecutor::renameOne(const PlannedRename& rename, const std::filesystem::path& rootPath, int root)
{
    // The destination is checked first: an entry that would leave the root is refused before
    // anything else is looked at.
    const std::optional<RelativePath> destination = RelativePath::parse(rename.newRelativePath);
    if (!destination)
        return Outcome::failed(RenameResult::destinationEscapesMessage);
    FileDescriptor destinationFolder;
    std::optional<FileOperationError> destinationFolderError;
    try {
        destinationFolder = operations_.openContainingFolder(root, *destination, false);
    } catch (const FileOperationError& error) {
        if (isEscape(error))
            return Outcome::failed(RenameResult::destinationEscapesMessage);
        destinationFolderError = error;
    }

    const std::optional<RelativePath> source = RelativePath::parse(rename.oldRelativePath);
    if (!source)
        return Outcome::failed(RenameResult::sourceEscapesMessage);
    FileDescriptor sourceFolder;
    try {
        sourceFolder = operations_.openContainingFolder(root, *source, false);
        if (!operations_.exists(sourceFolder.get(), source->name()))
            return Outcome::failed(RenameResult::missingSourceMessage);
    } catch (const FileOperationError& error) {
        if (isEscape(error))
            return Outcome::failed(RenameResult::sourceEscapesMessage);
        if (error.errorNumber() == ENOENT || error.errorNumber() == ENOTDIR)
            return Outcome::failed(RenameResult::missingSourceMessage);
        return Outcome::failed(describe(error));
    }

    if (rename.oldRelativePath == rename.newRelativePath)
        return Outcome::renamed();
    if (destinationFolderError)
        return Outcome::failed(describe(*destinationFolderError));
    if (rename.isCaseOnly())
        return renameCaseOnly(rootPath, sourceFolder.get(), *source, destinationFolder.get(), *destination);

    try {
        operations_.moveNoReplace(sourceFolder.get(), source->name(), destinationFolder.get(), destination->name());
        return Outcome::renamed();
    } catch (const FileOperationError& error) {
        if (error.errorNumber() == EEXIST)
            return Outcome::skippedExisting();
        return Outcome::failed(describe(error));
    }
}

// On a case-insensitive volume the file already answers to its new spelling, so it is moved
// aside first; whatever then holds the new spelling is another file, which is left alone. The
// record of the move aside stays until the file is under a name of its own again.
Outcome RenameExecutor::renameCaseOnly(const std::filesystem::path& rootPath, int sourceFolder,
                                       const RelativePath& source, int destinationFolder,
                                       const RelativePath& destination)
{
    const std::string temporaryName = ".quillbrae-rename-" + UUID::random().uuidString();
    std::optional<PendingFileOperations::Intent> intent;
    try {
        intent.emplace(pending_.intendRename(rootPath, source, sourceFolder, temporaryName));
        operations_.moveNoReplace(sourceFolder, source.name(), sourceFolder, temporaryName);
    } catch (const FileOperationError& error) {
        if (intent)
            intent->finish();
        return Outcome::failed(describe(error));
    }

    Outcome outcome = Outcome::renamed();
    try {
        if (operations_.exists(destinationFolder, destination.name())) {
            outcome = Outcome::skippedExisting();
        } else {
            operations_.moveNoReplace(sourceFolder, temporaryName, destinationFolder, destination.name());
            intent->finish();
            return Outcome::renamed();
        }
    } catch (const FileOperationError& error) {
        outcome = error.errorNumber() == EEXIST ? Outcome::skippedExisting() : Outcome::failed(describe(error));
    }

    try {
        operations_.moveNoReplace(sourceFolder, temporaryName, sourceFolder, source.name());
    } catch (const FileOperationError& error) {
        // The file is safe under its temporary name, and its record puts it back at the next
        // recovery; say where it is until then.
        return Outcome::failed(describe(error) + "; the file is kept as " + source.siblingText(temporaryName));
    }
    intent->finish();
    return outcome;
}

} // namespace quillbrae
