#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace quillbrae {

// A file the import has opened: its size when it was opened, and a bounded read from the same
// open file, so that what is read is what was sized.
struct TabularOpenedFile {
    std::int64_t size = 0;
    // The bytes from the start of the file, at most `maximumBytes` + 1 of them: one byte more than
    // allowed tells a file that grew past the limit since it was sized. Checks the stop token
    // before each block and throws CancellationError when it was triggered.
    std::function<std::string(std::int64_t maximumBytes, const std::stop_token&)> readBounded;
};

// The file operations of the import worker, each a function value that may be called from any
// thread, so that tests can stand in for any of them.
struct TabularFileAccess {
    // Opens the file for reading; throws when it cannot be opened or is not a regular file.
    std::function<TabularOpenedFile(const std::filesystem::path&)> open;
    // Starts access to the file the user chose; true when access was started.
    std::function<bool(const std::filesystem::path&)> start;
    // Ends access started by `start`. Must not throw: it also runs while a failed run unwinds.
    std::function<void(const std::filesystem::path&)> stop;

    // The file system itself: the file is opened once, without following a final symbolic link
    // and without blocking, and refused at once unless it is a regular file (a FIFO or a device
    // could otherwise stall the read or never end); its size and its bytes come from that one
    // descriptor. Failures throw RegularFileError.
    static TabularFileAccess live();
};

} // namespace quillbrae
