#include "Platform/RegularFile.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFileError.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

// The kernel's own file systems, mounted at /proc and /sys and below /sys: their files make their
// content up as they are read, so the size they report says nothing (/proc/self/pagemap reports
// 0 and never ends), and reading some of them has effects of its own.
bool isKernelFileSystem(int descriptor)
{
    struct statfs fileSystem { };
    if (::fstatfs(descriptor, &fileSystem) != 0)
        throw RegularFileError(RegularFileError::Kind::openFailed, errno);
    constexpr decltype(fileSystem.f_type) kKernelFileSystems[] = {
        PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEBUGFS_MAGIC, TRACEFS_MAGIC,  SECURITYFS_MAGIC,
        CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,  PSTOREFS_MAGIC, EFIVARFS_MAGIC,
    };
    return std::ranges::find(kKernelFileSystems, fileSystem.f_type) != std::end(kKernelFileSystems);
}

} // namespace

RegularFile RegularFile::open(const std::filesystem::path& path)
{
    return openAt(AT_FDCWD, path.native());
}

RegularFile RegularFile::openAt(int directory, const std::string& name)
{
    int descriptor = -1;
    do {
        descriptor = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw RegularFileError(RegularFileError::Kind::openFailed, errno);
    RegularFile file{descriptor, 0};

    struct stat status { };
    if (::fstat(descriptor, &status) != 0)
        throw RegularFileError(RegularFileError::Kind::openFailed, errno);
    if (!S_ISREG(status.st_mode))
        throw RegularFileError(RegularFileError::Kind::notRegularFile);
    if (isKernelFileSystem(descriptor))
        throw RegularFileError(RegularFileError::Kind::kernelFile);
    file.byteCount_ = static_cast<std::uint64_t>(status.st_size);
    return file;
}

RegularFile::~RegularFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), byteCount_(other.byteCount_)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        byteCount_ = other.byteCount_;
    }
    return *this;
}

std::string RegularFile::readPrefix(std::size_t limit, std::stop_token stopToken) const
{
    // The size at opening is only a hint: the file may grow or shrink while it is read.
    std::string bytes;
    // Room for the byte past the size at opening too, which the read asks for.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(byteCount_ + 1, limit)));
    while (bytes.size() < limit) {
        throwIfCancelled(stopToken);
        const std::size_t offset = bytes.size();
        // A block is zero-filled before it is read into, so none is larger than the rest of the
        // size at opening and one byte more, which tells a file that grew since; at that size one
        // byte tells whether the file ends there, and past it the file grew and whole blocks follow.
        const std::uint64_t promised = offset < byteCount_ ? byteCount_ - offset + 1
            : offset == byteCount_                         ? 1
                                                           : kReadBlockSize;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>({kReadBlockSize, limit - offset, promised}));
        bytes.resize(offset + wanted);
        const ssize_t got = ::pread(descriptor_, bytes.data() + offset, wanted, static_cast<off_t>(offset));
        if (got < 0) {
            bytes.resize(offset);
            if (errno == EINTR)
                continue;
            throw RegularFileError(RegularFileError::Kind::readFailed, errno);
        }
        bytes.resize(offset + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    return bytes;
}

} // namespace quillbrae
