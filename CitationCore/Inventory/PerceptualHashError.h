#pragma once

#include <exception>

namespace quillbrae {

// An image could not be fingerprinted: the file is missing, no regular file, no image the decoder
// knows, or larger than the decoder may allocate.
class PerceptualHashError final : public std::exception {
public:
    enum class Kind { unreadable };

    explicit PerceptualHashError(Kind kind) noexcept : kind_(kind) { }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

    friend bool operator==(const PerceptualHashError& lhs, const PerceptualHashError& rhs) noexcept
    {
        return lhs.kind_ == rhs.kind_;
    }

private:
    Kind kind_;
};

} // namespace quillbrae
