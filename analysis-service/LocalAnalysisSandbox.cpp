#include "LocalAnalysisSandbox.h"

#include "LocalAnalysisSandboxError.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisSandboxError::Kind;

void closeOtherDescriptors(int connection)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        throw LocalAnalysisSandboxError(Kind::closeDescriptors, errno);
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        if (standard != connection && dup2(null, standard) < 0)
            throw LocalAnalysisSandboxError(Kind::closeDescriptors, errno);
    }
    if (null > STDERR_FILENO && null != connection)
        close(null);
    const unsigned first = STDERR_FILENO + 1;
    const auto kept = static_cast<unsigned>(connection);
    if (kept > first && close_range(first, kept - 1, 0) != 0)
        throw LocalAnalysisSandboxError(Kind::closeDescriptors, errno);
    if (close_range(std::max(first, kept + 1), UINT_MAX, 0) != 0)
        throw LocalAnalysisSandboxError(Kind::closeDescriptors, errno);
}

void limitAddressSpace()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        throw LocalAnalysisSandboxError(Kind::addressSpaceLimit, errno);
    const rlim_t bytes = std::min<rlim_t>(LocalAnalysisSandbox::addressSpaceLimitBytes, limit.rlim_max);
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        throw LocalAnalysisSandboxError(Kind::addressSpaceLimit, errno);
}

void refuseNetwork()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr)
        throw LocalAnalysisSandboxError(Kind::seccompFilter, ENOMEM);
    int result = 0;
    for (const int call : {SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect)}) {
        if (result == 0)
            result = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0);
    }
    if (result == 0)
        result = seccomp_load(filter);
    seccomp_release(filter);
    if (result != 0)
        throw LocalAnalysisSandboxError(Kind::seccompFilter, -result);
}

} // namespace

void LocalAnalysisSandbox::enter(int connection)
{
    closeOtherDescriptors(connection);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        throw LocalAnalysisSandboxError(Kind::noNewPrivileges, errno);
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        throw LocalAnalysisSandboxError(Kind::notDumpable, errno);
    limitAddressSpace();
    refuseNetwork();
}

} // namespace quillbrae
