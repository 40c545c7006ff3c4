#include "Inventory/FolderWalk.h"

#include "Inventory/FilenameExtension.h"
#include "Inventory/FolderScanError.h"
#include "Platform/TextDecoding.h"
#include "Platform/UniformType.h"

#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// An open folder, or the error number of the failure to open it.
struct OpenedFolder {
    DirectoryStream stream;
    int errorNumber = 0;
};

// Opens the folder `name` of the open folder `parent` (AT_FDCWD for a path). O_NONBLOCK: a FIFO
// in a folder's place must not stall the scan.
OpenedFolder openFolder(FileOperations& files, int parent, const std::string& name, bool followLink)
{
    int descriptor = -1;
    try {
        descriptor =
            files.openAt(parent, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW))
                .release();
    } catch (const FileOperationError& error) {
        return {nullptr, error.errorNumber()};
    }
    DirectoryStream stream{::fdopendir(descriptor)};
    if (!stream) {
        const int error = errno;
        ::close(descriptor);
        return {nullptr, error};
    }
    return {std::move(stream), 0};
}

bool isPackageName(std::string_view name)
{
    const std::string_view extension = filenameExtension(name);
    if (extension.empty())
        return false;
    const auto type = UniformType::fromFilenameExtension(extension);
    return type && type->conformsTo(UniformType::package());
}

// The entry's type from the listing, asking the file system only when the listing does not say;
// DT_UNKNOWN when the entry has gone meanwhile.
unsigned char entryType(int directory, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    struct stat status { };
    if (::fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return DT_UNKNOWN;
        throw FolderScanError(FolderScanError::Kind::entryUnreadable, errno);
    }
    return IFTODT(status.st_mode);
}

// One folder of the walk whose entries have been read, with the subfolders still to enter.
struct Level {
    // Its name in its parent; empty for the root.
    std::string name;
    // The relative path of its entries: empty for the root, else the folder's path and "/".
    std::string prefix;
    std::vector<std::string> subfolders;
    std::size_t next = 0;

    std::string relativePath() const
    {
        return prefix.empty() ? std::string(SkippedPath::chosenFolder) : prefix.substr(0, prefix.size() - 1);
    }
};

// Keeps the root open and one folder below it: a folder is entered from the open folder when it is
// a subfolder of it, and otherwise reached again from the root, one name at a time, without
// following links. So the descriptors held do not grow with the depth of the tree.
class Walker {
public:
    explicit Walker(FileOperations& files) : files_(files) { }

    FolderWalk walk(const std::filesystem::path& root)
    {
        OpenedFolder opened = openFolder(files_, AT_FDCWD, root.native(), true);
        if (!opened.stream) {
            skip(SkippedPath::chosenFolder, SkipReason::folderUnreadable, opened.errorNumber);
            return std::move(result_);
        }
        root_ = std::move(opened.stream);
        levels_.push_back(Level{});
        read(root_.get(), levels_.back());
        openLevel_ = 0;
        while (!levels_.empty())
            step();
        return std::move(result_);
    }

private:
    // Enters the next subfolder of the deepest level, or leaves that level when it has none left.
    void step()
    {
        const std::size_t index = levels_.size() - 1;
        Level& level = levels_.back();
        if (level.next == level.subfolders.size()) {
            levels_.pop_back();
            return;
        }
        if (openLevel_ != index && !reopen(index))
            return;
        const std::string name = level.subfolders[level.next++];
        const std::string relativePath = level.prefix + name;
        OpenedFolder child = openFolder(files_, ::dirfd(currentFolder()), name, false);
        if (!child.stream) {
            // A folder removed since it was listed has nothing left to list.
            if (child.errorNumber != ENOENT)
                skip(relativePath, SkipReason::folderUnreadable, child.errorNumber);
            return;
        }
        Level entered{.name = name, .prefix = relativePath + "/"};
        read(child.stream.get(), entered);
        levels_.push_back(std::move(entered));
        current_ = std::move(child.stream);
        openLevel_ = levels_.size() - 1;
    }

    DIR* currentFolder() const { return current_ ? current_.get() : root_.get(); }

    // Reaches the folder of levels_[index] again from the root. When that fails, its remaining
    // subfolders are listed as skipped with the error.
    bool reopen(std::size_t index)
    {
        current_.reset();
        openLevel_ = 0;
        OpenedFolder opened;
        for (std::size_t depth = 1; depth <= index; ++depth) {
            opened =
                openFolder(files_, ::dirfd(depth == 1 ? root_.get() : opened.stream.get()), levels_[depth].name, false);
            if (!opened.stream) {
                Level& level = levels_[index];
                for (; level.next < level.subfolders.size(); ++level.next)
                    skip(level.prefix + level.subfolders[level.next], SkipReason::folderUnreadable, opened.errorNumber);
                return false;
            }
        }
        current_ = std::move(opened.stream);
        openLevel_ = index;
        return true;
    }

    // Sorts the entries of one open folder: regular files into the result, subfolders into the
    // level, the rest skipped or left out.
    void read(DIR* directory, Level& level)
    {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(directory);
            if (!entry) {
                if (errno != 0)
                    skip(level.relativePath(), SkipReason::folderUnreadable, errno);
                return;
            }
            const std::string_view entryName = entry->d_name;
            if (entryName.front() == '.')
                continue;
            std::string relativePath = level.prefix + std::string(entryName);
            switch (entryType(::dirfd(directory), *entry)) {
            case DT_LNK:
                break;
            case DT_DIR:
                if (!isValidUTF8(entryName))
                    skip(relativePath, SkipReason::nameNotUTF8);
                else if (!isPackageName(entryName))
                    level.subfolders.emplace_back(entryName);
                break;
            case DT_REG:
                result_.regularFiles.push_back(std::move(relativePath));
                break;
            case DT_UNKNOWN:
                // Removed between listing and describing: nothing is left to skip.
                break;
            default:
                skip(relativePath, SkipReason::notRegularFile);
                break;
            }
        }
    }

    void skip(const std::string& relativePath, SkipReason reason, int errorNumber = 0)
    {
        result_.skippedPaths.push_back({replacingInvalidUTF8(relativePath), reason, errorNumber});
    }

    FileOperations& files_;
    DirectoryStream root_;
    // The open folder below the root, of levels_[openLevel_]; null while that is the root.
    DirectoryStream current_;
    std::size_t openLevel_ = 0;
    std::vector<Level> levels_;
    FolderWalk result_;
};

} // namespace

FolderWalk FolderWalk::below(const std::filesystem::path& root, FileOperations& files)
{
    return Walker(files).walk(root);
}

} // namespace quillbrae
