/*
 * Carries out a consolidation plan one copy at a time. execute makes the library folder, recovers
 * the records that earlier runs left, and then calls copyOne for each entry until a stop is
 * requested. copyOne screens out duplicates, missing sources, bad destinations and taken names.
 * openSource then opens the source below its root without following links and insists on a regular
 * file. copyIntoPlace records an intent and creates an exclusive temporary file, and
 * writeVerifiedTemporary fills it, compares the digests and moves it into place without replacing
 * anything. Every failure after the folder is made becomes an Outcome rather than an exception.
 */
#include "FileOperations/ConsolidationExecutor.h"

#include "FileOperations/VerifiedFileCopy.h"
#include "Platform/SHA256Error.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <system_error>

namespace quillbrae {

namespace {

using Outcome = ConsolidationResult::Outcome;

// Thrown inside this file when a source path would leave its folder or is not a regular file.
struct SourceRefused {
    // It points at one of ConsolidationResult's message constants and owns nothing.
    const char* message;
};

std::string describe(const SHA256Error& error)
{
    // A read failure carries an errno, so its system text is given (for example "Permission
    // denied"). Any other kind gets the fixed text below.
    if (error.kind() == SHA256Error::Kind::readFailed)
        return std::generic_category().message(error.errorNumber());
    return "SHA-256 digest failed";
}

} // namespace

std::vector<ConsolidationResult>
ConsolidationExecutor::execute(const std::vector<PlannedCopy>& plan,
                               const std::unordered_map<UUID, ConsolidationSource>& sources,
                               const std::filesystem::path& destination, std::stop_token stopToken)
{
    // This stays outside the try: its FileOperationError leaves execute as the whole call's
    // failure.
    const FileDescriptor library = operations_.makeFolders(destination);
    try {
        // Recovery runs before any new copy, so temporaries that killed runs left behind are
        // cleared first.
        pending_.recover();
    } catch (const FileOperationError&) {
        // The records' folder cannot be read: each copy of this run, which must write its record
        // there first, reports why.
    }
    std::vector<ConsolidationResult> results;
    results.reserve(plan.size());
    for (const PlannedCopy& copy : plan) {
        // Once a stop is requested, the remaining entries are reported as cancelled without
        // touching any file.
        Outcome outcome = Outcome::cancelled();
        if (!stopToken.stop_requested())
            outcome = copyOne(copy, sources, destination, library.get(), stopToken);
        results.push_back({copy.itemID, copy.destinationFilename, copy.relativeDirectory, std::move(outcome)});
    }
    return results;
}

Outcome ConsolidationExecutor::copyOne(const PlannedCopy& copy,
                                       const std::unordered_map<UUID, ConsolidationSource>& sources,
                                       const std::filesystem::path& libraryPath, int libraryRoot,
                                       std::stop_token stopToken)
{
    // The duplicate check comes first, so a duplicate entry is skipped even when it has no source
    // of its own.
    if (copy.duplicateOfID)
        return Outcome::skippedDuplicate();
    const auto source = sources.find(copy.itemID);
    if (source == sources.end())
        return Outcome::failed(ConsolidationResult::missingSourceMessage);

    // The source lookup comes before this, so an unknown item with the destination ".." reports a
    // missing source, not an escape.
    const std::optional<RelativePath> target = RelativePath::parse(copy.relativeDirectory, copy.destinationFilename);
    if (!target)
        return Outcome::failed(ConsolidationResult::destinationEscapesMessage);
    FileDescriptor targetFolder;
    try {
        targetFolder = operations_.openContainingFolder(libraryRoot, *target, true);
        // A name that is already taken is skipped before the source is opened, so an existing file
        // is never read over or replaced.
        if (operations_.exists(targetFolder.get(), target->name()))
            return Outcome::skippedExisting();
    } catch (const FileOperationError& error) {
        if (error.kind() == FileOperationError::Kind::escapesRoot)
            return Outcome::failed(ConsolidationResult::destinationEscapesMessage);
        return Outcome::failed(describe(error));
    }

    FileDescriptor sourceFile;
    try {
        sourceFile = openSource(source->second);
    } catch (const SourceRefused& refusal) {
        return Outcome::failed(refusal.message);
    } catch (const FileOperationError& error) {
        return Outcome::failed(describe(error));
    }
    // The descriptors held here stay open for the whole copy and close on return.
    return copyIntoPlace(libraryPath, sourceFile.get(), targetFolder.get(), *target, stopToken);
}

FileDescriptor ConsolidationExecutor::openSource(const ConsolidationSource& source)
{
    // Relative paths such as "../outside.pdf" fail here, before any folder is opened.
    const std::optional<RelativePath> path = RelativePath::parse(source.relativePath);
    if (!path)
        throw SourceRefused{ConsolidationResult::sourceEscapesMessage};
    const FileDescriptor root = operations_.openFolder(source.root);
    FileDescriptor file;
    try {
        const FileDescriptor folder = operations_.openContainingFolder(root.get(), *path, false);
        // O_NOFOLLOW makes a final symbolic link fail with ELOOP, which is turned into a refusal
        // below. O_NONBLOCK keeps a FIFO from blocking the open until a writer comes; the FIFO is
        // then refused as not a regular file.
        file = operations_.openAt(folder.get(), path->name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } catch (const FileOperationError& error) {
        if (error.kind() == FileOperationError::Kind::escapesRoot || error.errorNumber() == ELOOP)
            throw SourceRefused{ConsolidationResult::sourceEscapesMessage};
        // Any other error, such as ENOENT for a vanished file, propagates and is reported by its
        // system text.
        throw;
    }
    if (!S_ISREG(operations_.status(file.get()).st_mode))
        throw SourceRefused{ConsolidationResult::sourceNotRegularFileMessage};
    return file;
}

Outcome ConsolidationExecutor::copyIntoPlace(const std::filesystem::path& libraryPath, int sourceFile, int targetFolder,
                                             const RelativePath& target, std::stop_token stopToken)
{
    // The name is random and starts with a dot, and the O_EXCL open below refuses a name that
    // already exists.
    const std::string temporaryName = ".quillbrae-copy-" + UUID::random().uuidString();
    std::optional<PendingFileOperations::Intent> intent;
    FileDescriptor temporaryFile;
    try {
        // The intent is written before the temporary file exists, so a process killed after this
        // point leaves a record that recovery can act on.
        intent.emplace(pending_.intendCopy(libraryPath, target, targetFolder, temporaryName));
        // Only the permission bits of the source are kept; the file-type, setuid, setgid and
        // sticky bits are dropped.
        const mode_t mode = operations_.status(sourceFile).st_mode & 0777;
        temporaryFile =
            operations_.openAt(targetFolder, temporaryName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } catch (const FileOperationError& error) {
        // The record may exist while the file creation failed; with no file to remove, the record
        // is closed at once.
        if (intent)
            intent->finish();
        return Outcome::failed(describe(error));
    }

    const Outcome outcome =
        writeVerifiedTemporary(sourceFile, temporaryFile.get(), targetFolder, temporaryName, target, stopToken);
    if (outcome.kind == Outcome::Kind::copied) {
        intent->finish();
        return outcome;
    }
    try {
        // Every outcome other than copied removes the temporary first. If the removal throws, the
        // record is left open on purpose so that recovery removes the file.
        operations_.unlinkAt(targetFolder, temporaryName);
    } catch (const FileOperationError& error) {
        // Its record has the unfinished copy removed at the next recovery; say where it is until then.
        return Outcome::failed(describe(error) + "; the unfinished copy is left as "
                               + target.siblingText(temporaryName));
    }
    intent->finish();
    return outcome;
}

Outcome ConsolidationExecutor::writeVerifiedTemporary(int sourceFile, int temporaryFile, int targetFolder,
                                                      const std::string& temporaryName, const RelativePath& target,
                                                      std::stop_token stopToken)
{
    try {
        const std::optional<VerifiedFileCopy::Digests> digests =
            VerifiedFileCopy::copy(operations_, sourceFile, temporaryFile, stopToken);
        // No digests means the stop token fired partway through the copy.
        if (!digests)
            return Outcome::cancelled();
        // On a mismatch the temporary stays for copyIntoPlace to remove.
        if (digests->source != digests->copy)
            return Outcome::failed(ConsolidationResult::verificationMismatchMessage);
        // The rename stays within one folder and fails with EEXIST rather than replacing a file.
        operations_.moveNoReplace(targetFolder, temporaryName, targetFolder, target.name());
        return Outcome::copied();
    } catch (const FileOperationError& error) {
        // Only the final move can meet an existing name: something took it during the copy.
        if (error.errorNumber() == EEXIST)
            return Outcome::skippedExisting();
        return Outcome::failed(describe(error));
    } catch (const SHA256Error& error) {
        return Outcome::failed(describe(error));
    }
}

} // namespace quillbrae
