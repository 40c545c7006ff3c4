#pragma once

#include <exception>

namespace quillbrae {

// Hashing failed: reading the file gave an error (with its errno), the file gave more bytes than
// the size it reported when hashing began (it grew meanwhile, or its content is made up as it is
// read), or the digest library failed.
class SHA256Error final : public std::exception {
public:
    enum class Kind { readFailed, longerThanReported, digestFailed };

    SHA256Error(Kind kind, int errorNumber = 0) noexcept : kind_(kind), errorNumber_(errorNumber) { }

    Kind kind() const noexcept { return kind_; }
    // The errno of a failed read; 0 otherwise.
    int errorNumber() const noexcept { return errorNumber_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int errorNumber_;
};

} // namespace quillbrae
