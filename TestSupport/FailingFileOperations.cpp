/*
 * Wraps the real file operations and counts every call to any of them in one counter. Each method
 * calls countCall first, which throws FileOperationError with the configured error number when the
 * count reaches failAt; only then does it delegate to SystemFileOperations, so the failing call
 * reaches nothing on disk. The counter goes on rising after the failure, so just that one call
 * fails and later calls go through.
 */
#include "FailingFileOperations.h"

namespace quillbrae {

FailingFileOperations::FailingFileOperations(std::size_t failAt, int errorNumber)
    : failAt_(failAt), errorNumber_(errorNumber)
{
}

void FailingFileOperations::countCall()
{
    // The pre-increment numbers calls from 1: with failAt 3, two calls pass, the third throws, and
    // the fourth passes again. Because calls_ is atomic, calls made at the same time each get a
    // number of their own.
    if (++calls_ == failAt_)
        throw FileOperationError(FileOperationError::Kind::systemError, errorNumber_);
}

FileDescriptor FailingFileOperations::openAt(int directory, const std::string& name, int flags, mode_t mode)
{
    countCall();
    // Counting before delegating means a call that throws never reaches the system.
    return system_.openAt(directory, name, flags, mode);
}

void FailingFileOperations::renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                                              const std::string& to)
{
    countCall();
    system_.renameAtNoReplace(fromDirectory, from, toDirectory, to);
}

void FailingFileOperations::renameAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to)
{
    countCall();
    system_.renameAt(fromDirectory, from, toDirectory, to);
}

void FailingFileOperations::linkAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to)
{
    countCall();
    system_.linkAt(fromDirectory, from, toDirectory, to);
}

void FailingFileOperations::unlinkAt(int directory, const std::string& name)
{
    countCall();
    system_.unlinkAt(directory, name);
}

void FailingFileOperations::makeDirectoryAt(int directory, const std::string& name, mode_t mode)
{
    countCall();
    system_.makeDirectoryAt(directory, name, mode);
}

struct stat FailingFileOperations::statusAt(int directory, const std::string& name)
{
    countCall();
    return system_.statusAt(directory, name);
}

struct stat FailingFileOperations::status(int descriptor)
{
    countCall();
    return system_.status(descriptor);
}

std::size_t FailingFileOperations::readAt(int descriptor, std::span<std::byte> bytes, off_t offset)
{
    countCall();
    return system_.readAt(descriptor, bytes, offset);
}

std::size_t FailingFileOperations::write(int descriptor, std::span<const std::byte> bytes)
{
    countCall();
    return system_.write(descriptor, bytes);
}

void FailingFileOperations::sync(int descriptor)
{
    countCall();
    system_.sync(descriptor);
}

std::size_t FailingFileOperations::copyRange(int source, off_t sourceOffset, int destination, std::size_t length)
{
    countCall();
    return system_.copyRange(source, sourceOffset, destination, length);
}

bool FailingFileOperations::lockExclusively(int descriptor, bool wait)
{
    countCall();
    return system_.lockExclusively(descriptor, wait);
}

std::vector<std::string> FailingFileOperations::names(int directory)
{
    countCall();
    return system_.names(directory);
}

} // namespace quillbrae
