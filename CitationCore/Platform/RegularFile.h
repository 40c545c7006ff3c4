#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>

namespace quillbrae {

// A user's file opened for reading only when it is a regular file, and not one of the kernel's
// (under /proc or /sys). The path is opened without following a final symbolic link and without
// blocking (so a FIFO cannot stall the caller), then checked through the descriptor itself: what
// is read is what was checked. Failures throw RegularFileError.
class RegularFile {
public:
    static RegularFile open(const std::filesystem::path& path);
    // The same for a name relative to an open folder, for callers that walked to that folder
    // themselves so that no link on the way is followed.
    static RegularFile openAt(int directory, const std::string& name);

    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int descriptor() const noexcept { return descriptor_; }
    // The size when the file was opened.
    std::uint64_t byteCount() const noexcept { return byteCount_; }

    // The file's bytes from its start, at most `limit` of them (fewer when the file is shorter).
    // Checks the stop token between blocks and throws CancellationError when it was triggered.
    std::string readPrefix(std::size_t limit, std::stop_token stopToken) const;

private:
    RegularFile(int descriptor, std::uint64_t byteCount) noexcept : descriptor_(descriptor), byteCount_(byteCount) { }

    int descriptor_ = -1;
    std::uint64_t byteCount_ = 0;
};

} // namespace quillbrae
