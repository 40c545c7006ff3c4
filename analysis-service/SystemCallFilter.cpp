#include "SystemCallFilter.h"

#include "LocalAnalysisSandboxError.h"

#include <cerrno>
#include <memory>

#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisSandboxError::Kind;

// What the executor, its worker threads and the C and C++ runtimes beneath them call while the
// service serves; measured with strace on real calls and the self-tests.
constexpr int kAllowedCalls[] = {
    // the connection (descriptor 3) and the standard descriptors on /dev/null
    SCMP_SYS(read),
    SCMP_SYS(readv),
    SCMP_SYS(write),
    SCMP_SYS(writev),
    SCMP_SYS(sendmsg),
    SCMP_SYS(recvmsg),
    SCMP_SYS(close),
    // memory
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    // threads of this process and their synchronisation
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(gettid),
    SCMP_SYS(getpid),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(sched_yield),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    // signals within the process
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(restart_syscall),
    // time, sleeping and random identifiers
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(getrandom),
};

// A thread shares everything with its process; namespaces would give it a world of its own.
constexpr scmp_datum_t kThreadCloneMask = CLONE_THREAD | CLONE_NEWNS | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER
    | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWCGROUP;

struct FilterReleaser {
    void operator()(void* filter) const { seccomp_release(filter); }
};

void check(int result)
{
    if (result != 0)
        throw LocalAnalysisSandboxError(Kind::seccompFilter, -result);
}

} // namespace

void SystemCallFilter::install()
{
    const std::unique_ptr<void, FilterReleaser> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
    if (!filter)
        throw LocalAnalysisSandboxError(Kind::seccompFilter, ENOMEM);
    for (const int call : kAllowedCalls)
        check(seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, 0));
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                           SCMP_A0(SCMP_CMP_MASKED_EQ, kThreadCloneMask, CLONE_THREAD)));
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0));
    // abort() signals its own thread; another process is out of reach.
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                           SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid()))));
    // The no-network self-test asks whether the filter is in force.
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1,
                           SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(PR_GET_SECCOMP))));
    check(seccomp_load(filter.get()));
}

} // namespace quillbrae
