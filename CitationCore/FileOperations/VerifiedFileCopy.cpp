#include "FileOperations/VerifiedFileCopy.h"

#include "Platform/SHA256Hasher.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quillbrae {

namespace {

constexpr std::size_t kBlockSize = 8 << 20;

// Hashes a file on its own thread up to the offset that the copying has reached: the source as
// far as it has been read, the copy as far as it has been written.
class FollowingHasher {
public:
    FollowingHasher(FileOperations& operations, int descriptor)
        : operations_(operations), descriptor_(descriptor), thread_([this] { run(); })
    {
    }

    ~FollowingHasher()
    {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                abandoned_ = true;
            }
            changed_.notify_one();
            thread_.join();
        }
    }

    FollowingHasher(const FollowingHasher&) = delete;
    FollowingHasher& operator=(const FollowingHasher&) = delete;

    void advance(off_t written)
    {
        {
            std::lock_guard lock(mutex_);
            written_ = written;
        }
        changed_.notify_one();
    }

    // Waits for the hashing to catch up with the copying and gives the digest of the whole file.
    std::string finish()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_one();
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        return digest_;
    }

private:
    void run()
    {
        // The thread's boundary: whatever fails here is handed to finish(), which rethrows it.
        try {
            std::vector<std::byte> buffer(kBlockSize);
            SHA256Hasher hasher;
            off_t offset = 0;
            while (true) {
                off_t available = 0;
                bool last = false;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return abandoned_ || finished_ || written_ > offset; });
                    if (abandoned_)
                        return;
                    available = written_;
                    last = finished_;
                }
                while (offset < available) {
                    const auto wanted = static_cast<std::size_t>(std::min<off_t>(available - offset, kBlockSize));
                    const std::size_t count = operations_.readAt(descriptor_, std::span(buffer).first(wanted), offset);
                    if (count == 0) // the file is shorter than the copying found it
                        throw FileOperationError(FileOperationError::Kind::systemError, EIO);
                    hasher.update(std::span<const std::byte>(buffer).first(count));
                    offset += static_cast<off_t>(count);
                }
                if (last)
                    break;
            }
            // The file must end where the copying ended.
            std::byte extra[1];
            if (operations_.readAt(descriptor_, extra, offset) != 0)
                throw FileOperationError(FileOperationError::Kind::systemError, EIO);
            digest_ = hasher.finish();
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    FileOperations& operations_;
    const int descriptor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    off_t written_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
    std::string digest_;
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace

std::optional<VerifiedFileCopy::Digests> VerifiedFileCopy::copy(FileOperations& operations, int source, int destination,
                                                                std::stop_token stopToken)
{
    FollowingHasher sourceHasher(operations, source);
    FollowingHasher copyHasher(operations, destination);
    std::vector<std::byte> buffer(kBlockSize);
    off_t offset = 0;
    while (true) {
        if (stopToken.stop_requested())
            return std::nullopt;
        const std::size_t count = operations.copyBlock(source, offset, destination, buffer);
        if (count == 0)
            break;
        offset += static_cast<off_t>(count);
        sourceHasher.advance(offset);
        copyHasher.advance(offset);
    }
    operations.sync(destination);
    std::string sourceDigest = sourceHasher.finish();
    return Digests{std::move(sourceDigest), copyHasher.finish()};
}

} // namespace quillbrae
