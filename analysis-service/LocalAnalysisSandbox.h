#pragma once

#include <cstdint>

namespace quillbrae {

// Confines the service process before it reads its first call: it keeps only its connection,
// cannot gain privileges or be inspected, has bounded memory, has no file access (Landlock, where
// the kernel has it), and may make only the system calls the executor needs (SystemCallFilter):
// no network, no new process, no reach into another process.
class LocalAnalysisSandbox {
public:
    LocalAnalysisSandbox() = delete;

    // Room for the largest request (34 MB), its decoded inputs and the tables the analyzer builds
    // from them, with the worker threads' stacks; a lower limit already in force is kept. One limit
    // for the whole service, since it can start no other process.
    static constexpr std::uint64_t addressSpaceLimitBytes = 4ull << 30;

    // Must run before the process starts any thread: the filter applies to the calling thread
    // and to those it starts afterwards. Standard input, output and error are reopened on
    // /dev/null and every other descriptor but `connection` is closed. Irreversible. Throws
    // LocalAnalysisSandboxError.
    static void enter(int connection);

    // True once enter() has taken file access away with Landlock; false before it, and on a kernel
    // without Landlock, where only the system-call filter stands between the service and the files.
    static bool fileAccessRemoved() noexcept;
    // True once enter() has confined the process on a kernel without Landlock: the service serves,
    // with a weaker sandbox that its diagnostic names.
    static bool runsWithoutLandlock() noexcept;
};

} // namespace quillbrae
