#include "Inventory/FolderInventory.h"

#include "Inventory/FolderScanError.h"
#include "Platform/Cancellation.h"
#include "Platform/ConcurrencyLimit.h"
#include "Platform/ConcurrentMap.h"
#include "Platform/RegularFile.h"
#include "Platform/RegularFileError.h"
#include "Platform/SHA256Error.h"
#include "Platform/SHA256Hasher.h"
#include "Platform/Text.h"
#include "Platform/TextDecoding.h"
#include "Platform/UUID.h"
#include "Platform/UniformType.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {
namespace {

// A regular file that passed classification and waits for its hash.
struct Pending {
    std::filesystem::path path;
    std::string relativePath;
    std::string contentType;
    DocumentCategory category;
};

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// "folder/" would make the kernel follow a final symbolic link despite O_NOFOLLOW.
std::filesystem::path withoutTrailingSeparators(const std::filesystem::path& path)
{
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isRegularFile(const std::filesystem::path& path)
{
    struct stat status { };
    return ::lstat(withoutTrailingSeparators(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The text after the last dot; none for a name without one or whose only dot leads it.
std::string_view filenameExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

bool isPackageName(std::string_view name)
{
    const std::string_view extension = filenameExtension(name);
    if (extension.empty())
        return false;
    const auto type = UniformType::fromFilenameExtension(extension);
    return type && type->conformsTo(UniformType::package());
}

// Walks one source and sorts what it finds into files to hash and files skipped.
class Classifier {
public:
    Classifier(const DocumentTypePolicy& policy, std::filesystem::path base) : policy_(policy), base_(std::move(base))
    {
    }

    // A regular file named `relativePath` below the base.
    void classifyFile(const std::string& relativePath, std::string_view name)
    {
        if (!isValidUTF8(relativePath)) {
            skip(relativePath, SkipReason::nameNotUTF8);
            return;
        }
        const std::string_view extension = filenameExtension(name);
        const auto type = extension.empty() ? std::nullopt : UniformType::fromFilenameExtension(extension);
        if (!type) {
            skip(relativePath, SkipReason::unknownContentType);
            return;
        }
        const auto category = policy_.category(*type);
        if (!category) {
            skip(relativePath, SkipReason::refusedContentType);
            return;
        }
        pending_.push_back({base_ / relativePath, relativePath, std::string(type->identifier()), *category});
    }

    // Descends into the folder `name` of the open folder `parent`, its entries named below `prefix`.
    void walk(int parent, const char* name, const std::string& prefix)
    {
        // O_NONBLOCK: a FIFO in a folder's place must not stall the scan.
        const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return;
        const DirectoryStream directory{::fdopendir(descriptor)};
        if (!directory) {
            ::close(descriptor);
            return;
        }
        std::vector<std::string> subfolders;
        while (const dirent* entry = ::readdir(directory.get())) {
            const std::string_view entryName = entry->d_name;
            if (entryName.front() == '.')
                continue;
            const std::string relativePath = prefix + std::string(entryName);
            switch (entryType(::dirfd(directory.get()), *entry)) {
            case DT_LNK:
                break;
            case DT_DIR:
                if (!isValidUTF8(entryName))
                    skip(relativePath, SkipReason::nameNotUTF8);
                else if (!isPackageName(entryName))
                    subfolders.emplace_back(entryName);
                break;
            case DT_REG:
                classifyFile(relativePath, entryName);
                break;
            case DT_UNKNOWN:
                // Removed between listing and describing: nothing is left to skip.
                break;
            default:
                skip(relativePath, SkipReason::notRegularFile);
                break;
            }
        }
        for (const std::string& subfolder : subfolders)
            walk(::dirfd(directory.get()), subfolder.c_str(), prefix + subfolder + "/");
    }

    void skip(const std::string& relativePath, SkipReason reason)
    {
        skipped_.push_back({replacingInvalidUTF8(relativePath), reason});
    }

    std::vector<Pending>& pending() { return pending_; }
    std::vector<SkippedPath>& skipped() { return skipped_; }

private:
    // The entry's type from the listing, asking the file system only when the listing does not
    // say; DT_UNKNOWN when the entry has gone meanwhile.
    static unsigned char entryType(int directory, const dirent& entry)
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

    const DocumentTypePolicy& policy_;
    std::filesystem::path base_;
    std::vector<Pending> pending_;
    std::vector<SkippedPath> skipped_;
};

using HashOutcome = std::variant<DocumentDescriptor, SkippedPath>;

// Hashes from the one descriptor whose type and size were checked, so a file swapped for a FIFO
// or a link after the listing is still never read.
HashOutcome hashPending(const Pending& pending, const std::stop_token& stopToken)
{
    try {
        const RegularFile file = RegularFile::open(pending.path);
        std::string sha256 = SHA256Hasher::hashFile(file.descriptor(), stopToken);
        return DocumentDescriptor{UUID::random(),
                                  pending.relativePath,
                                  pending.contentType,
                                  pending.category,
                                  static_cast<std::int64_t>(file.byteCount()),
                                  std::move(sha256)};
    } catch (const RegularFileError& error) {
        const auto reason = error.kind() == RegularFileError::Kind::notRegularFile ? SkipReason::notRegularFile
                                                                                   : SkipReason::unreadable;
        return SkippedPath{pending.relativePath, reason};
    } catch (const SHA256Error&) {
        return SkippedPath{pending.relativePath, SkipReason::unreadable};
    } catch (const CancellationError&) {
        return SkippedPath{pending.relativePath, SkipReason::cancelled};
    }
}

// Names that collate alike keep a fixed order by their bytes.
bool precedes(std::string_view lhs, std::string_view rhs)
{
    const auto order = compareLocalizedStandard(lhs, rhs);
    return order != 0 ? order < 0 : lhs < rhs;
}

} // namespace

FolderInventory::FolderInventory(DocumentTypePolicy policy) : policy_(policy)
{
}

std::filesystem::path FolderInventory::scanRoot(const std::filesystem::path& chosen)
{
    const std::filesystem::path root = withoutTrailingSeparators(chosen);
    return isRegularFile(root) ? root.parent_path() : root;
}

std::vector<DocumentDescriptor> FolderInventory::scan(const std::filesystem::path& root,
                                                      std::stop_token stopToken) const
{
    return scanIncludingSkipped(root, std::move(stopToken)).documents;
}

FolderScanResult FolderInventory::scanIncludingSkipped(const std::filesystem::path& root,
                                                       std::stop_token stopToken) const
{
    const std::filesystem::path chosen = withoutTrailingSeparators(root);
    Classifier classifier(policy_, scanRoot(chosen));
    if (isRegularFile(chosen)) {
        // A file chosen by itself counts even when hidden: hiding is a rule of folder walks.
        const std::string name = chosen.filename().native();
        classifier.classifyFile(name, name);
    } else {
        classifier.walk(AT_FDCWD, chosen.c_str(), "");
    }

    const auto outcomes =
        concurrentMap(classifier.pending(), ConcurrencyLimit::forCPUWork(),
                      [&stopToken](const Pending& pending) { return hashPending(pending, stopToken); });

    FolderScanResult result;
    result.skippedPaths = std::move(classifier.skipped());
    for (const HashOutcome& outcome : outcomes) {
        if (const auto* document = std::get_if<DocumentDescriptor>(&outcome))
            result.documents.push_back(*document);
        else
            result.skippedPaths.push_back(std::get<SkippedPath>(outcome));
    }
    std::ranges::sort(result.documents, precedes, &DocumentDescriptor::relativePath);
    std::ranges::sort(result.skippedPaths, precedes, &SkippedPath::relativePath);
    return result;
}

} // namespace quillbrae
