#include "Charts/SafeExportWriter.h"

#include "Charts/VisualizationExportLifecycleError.h"
#include "Platform/Cancellation.h"
#include "Platform/UUID.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quillbrae::VisualizationExportService {

namespace {

// The bytes are in memory already: the chunks only make room for cancellation.
constexpr std::size_t kChunkSize = 65536;

void writeChunks(FileOperations& operations, int file, std::string_view bytes, const std::stop_token& stopToken)
{
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunkSize) {
        throwIfCancelled(stopToken);
        const std::string_view chunk = bytes.substr(offset, kChunkSize);
        operations.writeAll(file, std::as_bytes(std::span{chunk.data(), chunk.size()}));
    }
}

// Removes the hidden partial file when the write ends without moving it into place. The failure that
// ended the write is what the caller learns: a partial file that cannot be removed as well stays
// under its hidden name.
class PartialFileRemoval {
public:
    PartialFileRemoval(FileOperations& operations, int folder, std::string name)
        : operations_(operations), folder_(folder), name_(std::move(name))
    {
    }
    ~PartialFileRemoval()
    {
        if (moved_)
            return;
        try {
            operations_.unlinkAt(folder_, name_);
        } catch (const FileOperationError&) {
        }
    }
    PartialFileRemoval(const PartialFileRemoval&) = delete;
    PartialFileRemoval& operator=(const PartialFileRemoval&) = delete;

    void markMoved() { moved_ = true; }

private:
    FileOperations& operations_;
    const int folder_;
    const std::string name_;
    bool moved_ = false;
};

} // namespace

void writeSafely(FileOperations& operations, std::string_view bytes, const std::filesystem::path& destination,
                 const std::stop_token& stopToken, ExistingDestination existing)
{
    const FileDescriptor folder =
        operations.openFolder(destination.parent_path().empty() ? "." : destination.parent_path());
    const std::string name = destination.filename().string();
    if (operations.exists(folder.get(), name)) {
        if (existing == ExistingDestination::refused)
            throw VisualizationExportLifecycleError(VisualizationExportLifecycleError::Kind::destinationExists);
        // A file, or a link that is replaced itself, may give way; a device, pipe or socket the
        // user picked in the panel is never turned into a file.
        const mode_t type = operations.statusAt(folder.get(), name).st_mode & S_IFMT;
        if (type != S_IFREG && type != S_IFLNK && type != S_IFDIR)
            throw FileOperationError(FileOperationError::Kind::systemError, ENOTSUP);
    }

    // Beside the destination, so that the final move is a rename within one file system.
    const std::string partialName = "." + name + "." + UUID::random().uuidString() + ".partial";
    FileDescriptor file =
        operations.openAt(folder.get(), partialName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    PartialFileRemoval removal{operations, folder.get(), partialName};
    writeChunks(operations, file.get(), bytes, stopToken);
    operations.sync(file.get());
    // Closed before the move. fsync has reported any error of storing the bytes; what close could
    // add is not reported by the descriptor.
    file = FileDescriptor{};
    throwIfCancelled(stopToken);
    if (existing == ExistingDestination::replaced)
        operations.renameAt(folder.get(), partialName, folder.get(), name);
    else
        operations.moveNoReplace(folder.get(), partialName, folder.get(), name);
    removal.markMoved();
}

} // namespace quillbrae::VisualizationExportService
