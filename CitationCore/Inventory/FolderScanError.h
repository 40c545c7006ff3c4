#pragma once

#include <exception>

namespace quillbrae {

// A scan could not tell what kind of file an entry of a folder is (the file system refused to
// describe it, with its errno). No partial result is given.
class FolderScanError final : public std::exception {
public:
    enum class Kind { entryUnreadable };

    FolderScanError(Kind kind, int errorNumber) noexcept : kind_(kind), errorNumber_(errorNumber) { }

    Kind kind() const noexcept { return kind_; }
    int errorNumber() const noexcept { return errorNumber_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int errorNumber_;
};

} // namespace quillbrae
