/*
 * Carries out the file operations declared in the header on Linux. SystemFileOperations maps each
 * virtual call onto one system call and turns a failure into a FileOperationError that carries
 * errno. The FileOperations helpers are built only on those virtual calls, so a test subclass that
 * fails one call makes the helper fail at that same step. RelativePath splits a slash-separated
 * text into checked components, and openContainingFolder opens them one at a time from a root
 * descriptor, each relative to the one before. FileDescriptor owns each descriptor these calls
 * return and closes it when it goes away or is replaced.
 */
#include "Platform/SystemFileOperations.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quillbrae {

namespace {

[[noreturn]] void throwSystemError(int errorNumber)
{
    throw FileOperationError(FileOperationError::Kind::systemError, errorNumber);
}

[[noreturn]] void throwLastError()
{
    throwSystemError(errno);
}

// A component is refused when it is empty (from a leading, trailing or doubled slash), when it
// names the folder itself or its parent, or when it holds a NUL, which would cut the C string
// short at the system call.
bool isSafeComponent(std::string_view component)
{
    return !component.empty() && component != "." && component != ".."
        && component.find('\0') == std::string_view::npos;
}

} // namespace

const char* FileOperationError::what() const noexcept
{
    // Both kinds are covered; the return after the switch only serves a value outside the enum.
    switch (kind_) {
    case Kind::systemError:
        return "FileOperationError.systemError";
    case Kind::escapesRoot:
        return "FileOperationError.escapesRoot";
    }
    return "FileOperationError";
}

std::string describe(const FileOperationError& error)
{
    if (error.kind() == FileOperationError::Kind::escapesRoot)
        return "path escapes its root folder";
    // generic_category maps the errno to the C library's text for it, so ENOENT gives "No such
    // file or directory".
    return std::generic_category().message(error.errorNumber());
}

FileDescriptor::~FileDescriptor()
{
    // A default or moved-from value holds -1 and closes nothing.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// The source is left at -1, so its destructor does not close the descriptor that is now owned
// here.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1))
{
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this check, a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

std::optional<RelativePath> RelativePath::parse(std::string_view text)
{
    RelativePath path;
    std::size_t start = 0;
    // Each pass takes the text up to the next slash. For "a/b/paper.pdf", "a" is read from 0 and
    // "b" from 2, and no slash is left after 4, so "paper.pdf" becomes the name and a and b the
    // folders. "a/" ends with an empty component and "/etc" starts with one, so both are refused.
    while (true) {
        const std::size_t slash = text.find('/', start);
        const std::string_view component =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!isSafeComponent(component))
            return std::nullopt;
        if (slash == std::string_view::npos) {
            path.name_ = component;
            return path;
        }
        path.folders_.emplace_back(component);
        start = slash + 1;
    }
}

std::optional<RelativePath> RelativePath::parse(const std::optional<std::string>& directory, std::string_view name)
{
    // A slash in the name would add folders through the last component. An empty directory yields
    // "/a.pdf", whose empty first component parse refuses.
    if (name.find('/') != std::string_view::npos)
        return std::nullopt;
    if (!directory)
        return parse(name);
    return parse(*directory + "/" + std::string(name));
}

std::string RelativePath::text() const
{
    return siblingText(name_);
}

std::string RelativePath::siblingText(std::string_view siblingName) const
{
    std::string joined;
    // Every folder is followed by a slash, so folders {"Smith"} with ".tmp" give "Smith/.tmp", and
    // no folders give the sibling name alone.
    for (const std::string& folder : folders_)
        joined += folder + "/";
    return joined.append(siblingName);
}

FileOperations::~FileOperations() = default;

void FileOperations::moveNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to)
{
    try {
        renameAtNoReplace(fromDirectory, from, toDirectory, to);
        return;
    } catch (const FileOperationError& error) {
        // Only a file system that lacks the flag falls back; every other failure stands.
        if (error.errorNumber() != EINVAL && error.errorNumber() != ENOSYS && error.errorNumber() != EOPNOTSUPP)
            throw;
    }
    // linkAt refuses an existing destination with EEXIST, so the fallback keeps the no-replace
    // rule; until the unlink succeeds, the file has both names.
    linkAt(fromDirectory, from, toDirectory, to);
    try {
        unlinkAt(fromDirectory, from);
    } catch (const FileOperationError&) {
        // The file must not end up under two names: drop the new one, so it stays where it was.
        unlinkAt(toDirectory, to);
        throw;
    }
}

void FileOperations::writeAll(int descriptor, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const std::size_t written = write(descriptor, bytes);
        // A zero count on a non-empty write would loop for ever, so it is reported as EIO.
        if (written == 0)
            throwSystemError(EIO);
        bytes = bytes.subspan(written);
    }
}

std::size_t FileOperations::copyBlock(int source, off_t sourceOffset, int destination, std::span<std::byte> buffer)
{
    try {
        // The buffer's size is the length, so both paths copy at most as many bytes as the buffer
        // holds.
        return copyRange(source, sourceOffset, destination, buffer.size());
    } catch (const FileOperationError& error) {
        // Between file systems, or on one that cannot do it, the kernel refuses: copy by hand.
        const int code = error.errorNumber();
        if (code != EXDEV && code != EINVAL && code != ENOSYS && code != EOPNOTSUPP)
            throw;
    }
    // readAt may return fewer bytes than asked for, or 0 at the end; only those bytes are written,
    // and the count tells the caller where the next block starts.
    const std::size_t count = readAt(source, buffer, sourceOffset);
    writeAll(destination, buffer.first(count));
    return count;
}

bool FileOperations::exists(int directory, const std::string& name)
{
    try {
        // statusAt does not follow links, so a dangling link still counts. Any failure other than
        // ENOENT, such as EACCES, is thrown rather than taken as absence.
        statusAt(directory, name);
        return true;
    } catch (const FileOperationError& error) {
        if (error.errorNumber() == ENOENT)
            return false;
        throw;
    }
}

FileDescriptor FileOperations::openFolder(const std::filesystem::path& path)
{
    return openAt(AT_FDCWD, path.string(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FileDescriptor FileOperations::makeFolders(const std::filesystem::path& path)
{
    std::filesystem::path prefix;
    // Each pass extends prefix by one component and creates it relative to the current directory,
    // so "x/y/z" makes x, then x/y, then x/y/z. The root "/" is skipped, and so is the empty
    // component that lexically_normal leaves after a trailing slash.
    for (const std::filesystem::path& component : path.lexically_normal()) {
        prefix /= component;
        if (component.empty() || component.has_root_directory())
            continue;
        try {
            makeDirectoryAt(AT_FDCWD, prefix.string(), 0777);
        } catch (const FileOperationError& error) {
            // EEXIST is accepted whatever kind of entry holds the name; a plain file of that name
            // fails later, when openFolder asks for O_DIRECTORY.
            if (error.errorNumber() != EEXIST)
                throw;
        }
    }
    return openFolder(path);
}

FileDescriptor FileOperations::openContainingFolder(int root, const RelativePath& path, bool createMissing)
{
    // current stays closed until a folder is opened; parent starts at the caller's root, which
    // this method never closes.
    FileDescriptor current;
    int parent = root;
    for (const std::string& folder : path.folders()) {
        FileDescriptor next;
        try {
            // O_NOFOLLOW refuses a link that is the component itself, and the kernel then answers
            // ELOOP, or ENOTDIR because of O_DIRECTORY.
            next = openAt(parent, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } catch (const FileOperationError& error) {
            if (error.errorNumber() == ENOENT && createMissing) {
                try {
                    makeDirectoryAt(parent, folder, 0777);
                } catch (const FileOperationError& makeError) {
                    // Someone else made it in between: open it as it is now.
                    if (makeError.errorNumber() != EEXIST)
                        throw;
                }
                next = openAt(parent, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            } else if (error.errorNumber() == ELOOP || error.errorNumber() == ENOTDIR) {
                // Only an entry that really is a link turns the failure into escapesRoot; an
                // ordinary file on the way keeps its system error.
                if (S_ISLNK(statusAt(parent, folder).st_mode))
                    throw FileOperationError(FileOperationError::Kind::escapesRoot);
                throw;
            } else {
                throw;
            }
        }
        // The move assignment closes the folder above, so only the deepest folder's descriptor is
        // kept; for "a/b/paper.pdf", a is closed once b is open.
        current = std::move(next);
        parent = current.get();
    }
    // A path with no folders opens the root again, so the caller always gets a descriptor it owns
    // and can close apart from root.
    if (!current.isOpen())
        current = openAt(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return current;
}

void ignoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

SystemFileOperations::SystemFileOperations()
{
    // The signal setting is process-wide, so making any SystemFileOperations changes it for the
    // whole program.
    ignoreFileSizeLimitSignal();
}

FileDescriptor SystemFileOperations::openAt(int directory, const std::string& name, int flags, mode_t mode)
{
    const int descriptor = ::openat(directory, name.c_str(), flags, mode);
    if (descriptor < 0)
        throwLastError();
    return FileDescriptor(descriptor);
}

void SystemFileOperations::renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                                             const std::string& to)
{
    if (::renameat2(fromDirectory, from.c_str(), toDirectory, to.c_str(), RENAME_NOREPLACE) != 0)
        throwLastError();
}

void SystemFileOperations::renameAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to)
{
    if (::renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()) != 0)
        throwLastError();
}

void SystemFileOperations::linkAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to)
{
    if (::linkat(fromDirectory, from.c_str(), toDirectory, to.c_str(), 0) != 0)
        throwLastError();
}

void SystemFileOperations::unlinkAt(int directory, const std::string& name)
{
    if (::unlinkat(directory, name.c_str(), 0) != 0)
        throwLastError();
}

void SystemFileOperations::makeDirectoryAt(int directory, const std::string& name, mode_t mode)
{
    if (::mkdirat(directory, name.c_str(), mode) != 0)
        throwLastError();
}

struct stat SystemFileOperations::statusAt(int directory, const std::string& name)
{
    struct stat result { };
    // AT_SYMLINK_NOFOLLOW describes the link itself, which openContainingFolder and exists rely
    // on.
    if (::fstatat(directory, name.c_str(), &result, AT_SYMLINK_NOFOLLOW) != 0)
        throwLastError();
    return result;
}

struct stat SystemFileOperations::status(int descriptor)
{
    struct stat result { };
    if (::fstat(descriptor, &result) != 0)
        throwLastError();
    return result;
}

std::size_t SystemFileOperations::readAt(int descriptor, std::span<std::byte> bytes, off_t offset)
{
    while (true) {
        // pread leaves the descriptor's offset alone, and an interrupted call is retried with the
        // same arguments.
        const ssize_t count = ::pread(descriptor, bytes.data(), bytes.size(), offset);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throwLastError();
    }
}

std::size_t SystemFileOperations::write(int descriptor, std::span<const std::byte> bytes)
{
    while (true) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throwLastError();
    }
}

void SystemFileOperations::sync(int descriptor)
{
    if (::fsync(descriptor) != 0)
        throwLastError();
}

std::size_t SystemFileOperations::copyRange(int source, off_t sourceOffset, int destination, std::size_t length)
{
    while (true) {
        // The offset is copied so the caller's value is not advanced, and each retry after EINTR
        // starts again from sourceOffset. A null destination offset makes the kernel write at the
        // destination's own offset and move that offset on.
        loff_t offset = sourceOffset;
        const ssize_t count = ::copy_file_range(source, &offset, destination, nullptr, length, 0);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throwLastError();
    }
}

bool SystemFileOperations::lockExclusively(int descriptor, bool wait)
{
    // An interrupted wait is retried. Without wait, a lock held elsewhere ends in EWOULDBLOCK,
    // which returns false instead of throwing.
    while (::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EWOULDBLOCK && !wait)
            return false;
        if (errno != EINTR)
            throwLastError();
    }
    return true;
}

std::vector<std::string> SystemFileOperations::names(int directory)
{
    // A descriptor of its own, so that the listing starts at the beginning and leaves the
    // caller's descriptor as it was.
    const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        throwLastError();
    // On success the stream takes over listed, and closedir closes it along with the stream.
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(listed), ::closedir);
    if (!stream) {
        // errno is saved first, because close may overwrite it.
        const int error = errno;
        ::close(listed);
        throwSystemError(error);
    }
    std::vector<std::string> found;
    while (true) {
        // readdir returns null both at the end and on failure, so errno is cleared before each
        // call to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0)
                throwLastError();
            return found;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            found.emplace_back(entry->d_name);
    }
}

} // namespace quillbrae
