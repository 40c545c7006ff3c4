#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quillbrae {

// A file-system call failed. `systemError` carries the call's errno; `escapesRoot` means a path
// would leave the folder it must stay in (an absolute or ".." part, or a symbolic link on the way).
class FileOperationError final : public std::exception {
public:
    enum class Kind { systemError, escapesRoot };

    FileOperationError(Kind kind, int errorNumber = 0) noexcept : kind_(kind), errorNumber_(errorNumber) { }

    Kind kind() const noexcept { return kind_; }
    // The errno of a systemError; 0 for escapesRoot.
    int errorNumber() const noexcept { return errorNumber_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int errorNumber_;
};

// The system's description of a failure, as reports show it ("No such file or directory").
std::string describe(const FileOperationError& error);

// An open descriptor, closed when the value goes away.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int descriptor) noexcept : descriptor_(descriptor) { }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return descriptor_; }
    bool isOpen() const noexcept { return descriptor_ >= 0; }
    // Gives the descriptor up unclosed, to an owner that closes it itself (fdopendir's stream).
    int release() noexcept { return std::exchange(descriptor_, -1); }

private:
    int descriptor_ = -1;
};

// A path below some root folder, taken apart so that every step can be opened relative to the
// one before. Paths come from journals, records and templates, so anything that could leave the
// root is refused here: an empty text, a leading "/", empty components, ".", ".." and NUL.
class RelativePath {
public:
    static std::optional<RelativePath> parse(std::string_view text);
    // The folder components and the file name given separately, as a consolidation plan holds them.
    static std::optional<RelativePath> parse(const std::optional<std::string>& directory, std::string_view name);

    const std::vector<std::string>& folders() const noexcept { return folders_; }
    const std::string& name() const noexcept { return name_; }
    std::string text() const;
    // The text of a path in the same folder with another last component.
    std::string siblingText(std::string_view siblingName) const;

private:
    std::vector<std::string> folders_;
    std::string name_;
};

// Every change the system makes to the user's files goes through this interface, so a test can
// make any one call fail and prove that no file is lost or overwritten. The virtual calls are the
// system calls; the helpers below build on them and so fail exactly where those fail. Failures
// throw FileOperationError.
class FileOperations {
public:
    virtual ~FileOperations();

    virtual FileDescriptor openAt(int directory, const std::string& name, int flags, mode_t mode = 0) = 0;
    // renameat2 with RENAME_NOREPLACE: an existing destination fails with EEXIST and stays as it is.
    virtual void renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                                   const std::string& to) = 0;
    // renameat: an existing destination is replaced in one step, so that its name always leads to
    // either the old file or the new one.
    virtual void renameAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) = 0;
    virtual void linkAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) = 0;
    virtual void unlinkAt(int directory, const std::string& name) = 0;
    virtual void makeDirectoryAt(int directory, const std::string& name, mode_t mode) = 0;
    // Information about the entry itself; a symbolic link is not followed.
    virtual struct stat statusAt(int directory, const std::string& name) = 0;
    virtual struct stat status(int descriptor) = 0;
    // Reads up to bytes.size() bytes at the offset; 0 at the end of the file.
    virtual std::size_t readAt(int descriptor, std::span<std::byte> bytes, off_t offset) = 0;
    // Writes up to bytes.size() bytes at the current offset and says how many were written.
    virtual std::size_t write(int descriptor, std::span<const std::byte> bytes) = 0;
    virtual void sync(int descriptor) = 0;
    // copy_file_range: copies up to `length` bytes from the source at its offset to the
    // destination at the destination's current offset, inside the kernel; 0 at the end of the source.
    virtual std::size_t copyRange(int source, off_t sourceOffset, int destination, std::size_t length) = 0;
    // flock(LOCK_EX) on the open file: held until the descriptor is closed, also against other
    // descriptors of this process. Without `wait`, false when someone else holds it.
    virtual bool lockExclusively(int descriptor, bool wait) = 0;
    // The names in the folder, "." and ".." left out, in no particular order.
    virtual std::vector<std::string> names(int directory) = 0;

    // Copies up to `length` bytes as copyRange does, or where the file systems cannot copy between
    // them, through a buffer; says how many bytes were copied, 0 at the end of the source.
    std::size_t copyBlock(int source, off_t sourceOffset, int destination, std::span<std::byte> buffer);
    // Moves without ever replacing: renameat2(RENAME_NOREPLACE), or on a file system without it,
    // link and then unlink of the old name (the link fails when the destination exists).
    void moveNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to);
    // Writes all the bytes or fails.
    void writeAll(int descriptor, std::span<const std::byte> bytes);
    // True when an entry of that name exists (a symbolic link counts, dangling or not).
    bool exists(int directory, const std::string& name);

    // Opens a folder that the user chose, following symbolic links in its path.
    FileDescriptor openFolder(const std::filesystem::path& path);
    // Creates the folder and any missing parent; an existing folder is no error.
    FileDescriptor makeFolders(const std::filesystem::path& path);
    // Opens the folder that holds the path's last component by walking down from the root one
    // component at a time, never following a symbolic link: a link on the way throws escapesRoot.
    // With `createMissing`, missing folders are created on the way.
    FileDescriptor openContainingFolder(int root, const RelativePath& path, bool createMissing);
};

// A write past the process's file-size limit (RLIMIT_FSIZE) ends the process with SIGXFSZ unless
// the signal is ignored; ignored, the write fails with EFBIG, which the caller reports like a full
// disk, and a half-written copy is removed instead of left behind. Process-wide.
void ignoreFileSizeLimitSignal();

// The real system calls. Making one ignores the file-size limit signal, for the writes it makes.
class SystemFileOperations : public FileOperations {
public:
    SystemFileOperations();

    FileDescriptor openAt(int directory, const std::string& name, int flags, mode_t mode = 0) override;
    void renameAtNoReplace(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override;
    void renameAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override;
    void linkAt(int fromDirectory, const std::string& from, int toDirectory, const std::string& to) override;
    void unlinkAt(int directory, const std::string& name) override;
    void makeDirectoryAt(int directory, const std::string& name, mode_t mode) override;
    struct stat statusAt(int directory, const std::string& name) override;
    struct stat status(int descriptor) override;
    std::size_t readAt(int descriptor, std::span<std::byte> bytes, off_t offset) override;
    std::size_t write(int descriptor, std::span<const std::byte> bytes) override;
    void sync(int descriptor) override;
    std::size_t copyRange(int source, off_t sourceOffset, int destination, std::size_t length) override;
    bool lockExclusively(int descriptor, bool wait) override;
    std::vector<std::string> names(int directory) override;
};

} // namespace quillbrae
