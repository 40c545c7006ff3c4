/*
 * Locks the process down in a fixed order: standard streams point to /dev/null and every other
 * descriptor except the connection is closed, new privileges and core dumps are turned off, the
 * address space is capped, Landlock removes file access, and the system-call filter is installed
 * last. Any step that fails throws LocalAnalysisSandboxError with errno, and the steps after it
 * are not taken. Two atomic flags record whether Landlock took effect; fileAccessRemoved and
 * runsWithoutLandlock read them afterwards.
 */
#include "LocalAnalysisSandbox.h"

#include "LandlockFileAccess.h"
#include "LocalAnalysisSandboxError.h"
#include "SystemCallFilter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisSandboxError::Kind;

std::atomic<bool> landlockInForce{false};
std::atomic<bool> enteredWithoutLandlock{false};

void closeOtherDescriptors(int connection)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        throw LocalAnalysisSandboxError(Kind::closeDescriptors, errno);
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        if (standard != connection && dup2(null, standard) < 0)
            throw LocalAnalysisSandboxError(Kind::closeDescriptors, errno);
    }
    // When open returned 0 to 2, the descriptor now serves as that standard stream and stays open.
    if (null > STDERR_FILENO && null != connection)
        close(null);
    const unsigned first = STDERR_FILENO + 1;
    const auto kept = static_cast<unsigned>(connection);
    // Worked example: with connection 5, this closes 3 and 4 and the next call closes 6 upward;
    // when connection is 3 or below, this call is skipped and the next one closes from 3 or from
    // connection + 1.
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
    // Capped at the hard maximum, because an unprivileged process cannot raise its limit above it;
    // lowering the hard limit too stops the process from raising the soft limit again later.
    const rlim_t bytes = std::min<rlim_t>(LocalAnalysisSandbox::addressSpaceLimitBytes, limit.rlim_max);
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        throw LocalAnalysisSandboxError(Kind::addressSpaceLimit, errno);
}

} // namespace

void LocalAnalysisSandbox::enter(int connection)
{
    closeOtherDescriptors(connection);
    // No-new-privileges comes before the Landlock and system-call-filter steps, since an
    // unprivileged process may install either only with this flag set.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        throw LocalAnalysisSandboxError(Kind::noNewPrivileges, errno);
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        throw LocalAnalysisSandboxError(Kind::notDumpable, errno);
    limitAddressSpace();
    landlockInForce = LandlockFileAccess::removeAll();
    SystemCallFilter::install();
    // Set only after the filter installed without throwing, so runsWithoutLandlock stays false
    // when any earlier step failed.
    enteredWithoutLandlock = !landlockInForce;
}

bool LocalAnalysisSandbox::fileAccessRemoved() noexcept
{
    return landlockInForce;
}

bool LocalAnalysisSandbox::runsWithoutLandlock() noexcept
{
    return enteredWithoutLandlock;
}

} // namespace quillbrae
