#pragma once

#include <exception>

namespace quillbrae {

// A file could not be opened or read as a regular file: opening failed (with its errno, ELOOP for a
// symbolic link), the path names something other than a regular file (a FIFO, device, socket or
// folder), it is a file of the kernel's own file systems (under /proc or /sys, whose files make
// their content up as they are read and whose sizes say nothing), or reading failed (with its
// errno).
class RegularFileError final : public std::exception {
public:
    enum class Kind { openFailed, notRegularFile, kernelFile, readFailed };

    RegularFileError(Kind kind, int errorNumber = 0) noexcept : kind_(kind), errorNumber_(errorNumber) { }

    Kind kind() const noexcept { return kind_; }
    // The errno of a failed open or read; 0 for notRegularFile and kernelFile.
    int errorNumber() const noexcept { return errorNumber_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int errorNumber_;
};

} // namespace quillbrae
