#include "FileOperations/PendingFileOperations.h"

#include "FileOperations/PlannedName.h"
#include "Platform/UUID.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace quillbrae {

namespace {

// Names in the records' folder: a record being written, and one in force.
constexpr std::string_view kWritingSuffix = ".writing";
constexpr std::string_view kRecordSuffix = ".intent";
// A record is a few paths; anything longer is not one of ours.
constexpr std::size_t kMaximumRecordBytes = 64 * 1024;
// How many numbered names recovery tries when a renamed file's own name has been taken meanwhile.
constexpr std::size_t kRecoveryNameCount = 1000;

// The fields of a record, each ended by NUL, which no path or name can hold.
struct Record {
    static constexpr std::string_view format = "quillbrae-pending-1";

    std::string kind;
    std::string root;
    std::string path;
    std::string temporaryName;
    dev_t device = 0;
    ino_t inode = 0;

    std::string text() const
    {
        const std::string deviceText = std::to_string(device);
        const std::string inodeText = std::to_string(inode);
        std::string text;
        for (const std::string_view field :
             {format, std::string_view(kind), std::string_view(root), std::string_view(path),
              std::string_view(temporaryName), std::string_view(deviceText), std::string_view(inodeText)}) {
            text += field;
            text += '\0';
        }
        return text;
    }

    static std::optional<Record> parse(std::string_view text)
    {
        std::vector<std::string_view> fields;
        while (!text.empty()) {
            const std::size_t end = text.find('\0');
            if (end == std::string_view::npos)
                return std::nullopt;
            fields.push_back(text.substr(0, end));
            text.remove_prefix(end + 1);
        }
        if (fields.size() != 7 || fields[0] != format)
            return std::nullopt;
        Record record{.kind = std::string(fields[1]),
                      .root = std::string(fields[2]),
                      .path = std::string(fields[3]),
                      .temporaryName = std::string(fields[4])};
        if (!number(fields[5], record.device) || !number(fields[6], record.inode))
            return std::nullopt;
        return record;
    }

private:
    template <typename Number>
    static bool number(std::string_view text, Number& value)
    {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc{} && end == text.data() + text.size();
    }
};

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A folder that is not there any more, or no longer a folder reached without a symbolic link.
bool isGone(const FileOperationError& error)
{
    return error.kind() == FileOperationError::Kind::escapesRoot || error.errorNumber() == ENOENT
        || error.errorNumber() == ENOTDIR;
}

std::string readRecord(FileOperations& operations, int record)
{
    std::string text;
    std::array<std::byte, 4096> buffer;
    while (text.size() <= kMaximumRecordBytes) {
        const std::size_t count = operations.readAt(record, buffer, static_cast<off_t>(text.size()));
        if (count == 0)
            break;
        text.append(reinterpret_cast<const char*>(buffer.data()), count);
    }
    return text;
}

} // namespace

PendingFileOperations::PendingFileOperations(FileOperations& operations, std::filesystem::path folder)
    : operations_(operations), folder_(std::move(folder))
{
}

PendingFileOperations::Intent::Intent(FileOperations& operations, FileDescriptor folder, FileDescriptor record,
                                      std::string name) noexcept
    : operations_(&operations), folder_(std::move(folder)), record_(std::move(record)), name_(std::move(name))
{
}

void PendingFileOperations::Intent::finish() noexcept
{
    if (!record_.isOpen())
        return;
    try {
        operations_->unlinkAt(folder_.get(), name_);
    } catch (const FileOperationError&) {
        // Left for the next recovery, which finds no temporary file and removes it.
    }
    record_ = FileDescriptor();
}

PendingFileOperations::Intent PendingFileOperations::intendRename(const std::filesystem::path& root,
                                                                  const RelativePath& path, int folder,
                                                                  const std::string& temporaryName)
{
    return intend(Kind::rename, root, path, folder, temporaryName);
}

PendingFileOperations::Intent PendingFileOperations::intendCopy(const std::filesystem::path& root,
                                                                const RelativePath& target, int folder,
                                                                const std::string& temporaryName)
{
    return intend(Kind::copy, root, target, folder, temporaryName);
}

PendingFileOperations::Intent PendingFileOperations::intend(Kind kind, const std::filesystem::path& root,
                                                            const RelativePath& path, int folder,
                                                            const std::string& temporaryName)
{
    const struct stat place = operations_.status(folder);
    const Record record{.kind = kind == Kind::rename ? "rename" : "copy",
                        .root = std::filesystem::absolute(root).lexically_normal().string(),
                        .path = path.text(),
                        .temporaryName = temporaryName,
                        .device = place.st_dev,
                        .inode = place.st_ino};
    const std::string text = record.text();

    FileDescriptor records = operations_.makeFolders(folder_);
    const std::string name = UUID::random().uuidString();
    const std::string writing = name + std::string(kWritingSuffix);
    const std::string inForce = name + std::string(kRecordSuffix);
    FileDescriptor file =
        operations_.openAt(records.get(), writing, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    try {
        operations_.lockExclusively(file.get(), true);
        operations_.writeAll(file.get(), std::as_bytes(std::span(text)));
        operations_.sync(file.get());
        // Only a complete record comes into force, and it does so before the first step.
        operations_.moveNoReplace(records.get(), writing, records.get(), inForce);
        operations_.sync(records.get());
    } catch (const FileOperationError&) {
        try {
            operations_.unlinkAt(records.get(), writing);
        } catch (const FileOperationError&) {
            // The record never came into force: the next recovery removes what is left of it.
        }
        throw;
    }
    return Intent(operations_, std::move(records), std::move(file), inForce);
}

std::size_t PendingFileOperations::recover()
{
    FileDescriptor records;
    try {
        records = operations_.openFolder(folder_);
    } catch (const FileOperationError& error) {
        if (error.errorNumber() == ENOENT)
            return 0;
        throw;
    }
    std::size_t kept = 0;
    for (const std::string& name : operations_.names(records.get())) {
        const bool inForce = endsWith(name, kRecordSuffix);
        if (!inForce && !endsWith(name, kWritingSuffix))
            continue;
        try {
            const FileDescriptor record =
                operations_.openAt(records.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (!operations_.lockExclusively(record.get(), false))
                continue; // its operation is running
            // Another recovery may have dealt with it and a new record taken its name since.
            if (operations_.statusAt(records.get(), name).st_ino != operations_.status(record.get()).st_ino)
                continue;
            // A record still being written was never in force: its operation did not start.
            if (inForce && !carryOut(readRecord(operations_, record.get()))) {
                ++kept;
                continue;
            }
            operations_.unlinkAt(records.get(), name);
        } catch (const FileOperationError& error) {
            // Gone already (another recovery got there first), or to be tried again next time.
            if (error.errorNumber() != ENOENT)
                ++kept;
        }
    }
    return kept;
}

bool PendingFileOperations::carryOut(const std::string& text)
{
    const std::optional<Record> record = Record::parse(text);
    const std::optional<RelativePath> path = record ? RelativePath::parse(record->path) : std::nullopt;
    if (!path || (record->kind != "rename" && record->kind != "copy"))
        return false; // not a record of ours: kept, never acted on

    FileDescriptor root;
    FileDescriptor folder;
    try {
        root = operations_.openFolder(record->root);
        folder = operations_.openContainingFolder(root.get(), *path, false);
    } catch (const FileOperationError& error) {
        if (isGone(error))
            return true;
        throw;
    }
    const struct stat place = operations_.status(folder.get());
    if (place.st_dev != record->device || place.st_ino != record->inode)
        return true;
    if (!operations_.exists(folder.get(), record->temporaryName))
        return true;

    if (record->kind == "copy") {
        operations_.unlinkAt(folder.get(), record->temporaryName);
        return true;
    }
    for (std::size_t count = 0; count < kRecoveryNameCount; ++count) {
        try {
            operations_.moveNoReplace(folder.get(), record->temporaryName, folder.get(),
                                      PlannedName::numbered(path->name(), count));
            return true;
        } catch (const FileOperationError& error) {
            if (error.errorNumber() != EEXIST)
                throw;
        }
    }
    return false;
}

} // namespace quillbrae
