#pragma once

#include <cstdint>

namespace quillbrae {

// Confines the service process before it reads its first call: it keeps only its connection,
// cannot gain privileges or be inspected, has bounded memory, and cannot open network
// connections (creating or connecting a socket fails with EPERM under a seccomp filter).
class LocalAnalysisSandbox {
public:
    LocalAnalysisSandbox() = delete;

    // Room for the largest request (34 MB), its decoded inputs and the tables the analyzer builds
    // from them, with the worker threads' stacks; a lower limit already in force is kept.
    static constexpr std::uint64_t addressSpaceLimitBytes = 4ull << 30;

    // Must run before the process starts any thread: the filter applies to the calling thread
    // and to those it starts afterwards. Standard input, output and error are reopened on
    // /dev/null and every other descriptor but `connection` is closed. Irreversible. Throws
    // LocalAnalysisSandboxError.
    static void enter(int connection);
};

} // namespace quillbrae
