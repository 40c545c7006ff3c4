#pragma once

#include <exception>

namespace quillbrae {

// A model stage that resolved and saved some documents and then failed on others. The resolved
// documents stay as they were saved; the run reports both how many were resolved and why the
// others were not, in the words of the first failure.
class IncompleteResolutionError final : public std::exception {
public:
    // `failure` is what the first failed document (or request) threw; never an
    // IncompleteResolutionError itself.
    IncompleteResolutionError(int resolvedCount, std::exception_ptr failure);

    int resolvedCount() const noexcept { return resolvedCount_; }
    const std::exception_ptr& failure() const noexcept { return failure_; }

    const char* what() const noexcept override;

private:
    int resolvedCount_;
    std::exception_ptr failure_;
};

} // namespace quillbrae
