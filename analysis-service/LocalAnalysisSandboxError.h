#pragma once

#include <exception>

namespace quillbrae {

// A step of the service's sandbox that the system refused; the service then does not serve.
class LocalAnalysisSandboxError final : public std::exception {
public:
    enum class Kind {
        closeDescriptors, // the other descriptors could not be closed or standard ones reopened
        noNewPrivileges,
        notDumpable,
        addressSpaceLimit,
        fileAccessRemoval, // a kernel with Landlock refused to take file access away
        seccompFilter,
    };

    // `error` is the errno of the failed call.
    LocalAnalysisSandboxError(Kind kind, int error) noexcept : kind_(kind), error_(error) { }

    Kind kind() const noexcept { return kind_; }
    int error() const noexcept { return error_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
    int error_;
};

} // namespace quillbrae
