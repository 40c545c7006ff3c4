#pragma once

#include "Platform/SystemFileOperations.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace quillbrae {

// The real system calls, except that call number `failAt` (counting from 1, every kind of call
// alike) fails with `errorNumber` without touching anything. With failAt 0 nothing fails, and
// `calls()` tells how many calls a run made, so a test can then fail each one in turn.
class FailingFileOperations final : public FileOperations {
public:
    explicit FailingFileOperations(std::size_t failAt, int errorNumber = EIO);

    std::size_t calls() const noexcept { return calls_; }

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

private:
    void countCall();

    std::size_t failAt_;
    int errorNumber_;
    std::atomic<std::size_t> calls_ = 0;
    SystemFileOperations system_;
};

} // namespace quillbrae
