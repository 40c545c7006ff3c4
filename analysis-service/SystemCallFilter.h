#pragma once

namespace quillbrae {

// The system calls the service may make once it serves: an allow-list under seccomp, so that code
// running inside the service can do no more than the executor needs. Reading and writing
// descriptors it already holds, memory, threads of its own process, futexes, clocks, sleeping,
// random bytes and signals to itself are allowed; every other call fails with EPERM. So there is
// no new process (fork, vfork, clone without CLONE_THREAD; clone3 fails with ENOSYS, which makes the
// C library fall back to clone for its threads), no exec, no ptrace, no access to other processes'
// memory or descriptors (process_vm_readv, pidfd_open, pidfd_getfd), no signal to another process,
// no io_uring, no socket call and no opening of files.
class SystemCallFilter {
public:
    SystemCallFilter() = delete;

    // Applies to the calling thread and to the threads it starts afterwards, so it must be
    // installed before the process starts any. Needs no-new-privileges. Irreversible. Throws
    // LocalAnalysisSandboxError(seccompFilter).
    static void install();
};

} // namespace quillbrae
