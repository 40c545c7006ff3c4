#include "LandlockFileAccess.h"

#include "LocalAnalysisSandboxError.h"

#include <cerrno>
#include <cstdint>

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillbrae {
namespace {

using Kind = LocalAnalysisSandboxError::Kind;

constexpr std::uint64_t kAccessOfTheFirstVersion = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE
    | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR
    | LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR
    | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO
    | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;

// The highest Landlock version the running kernel offers, or 0 without Landlock.
long kernelVersion()
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version >= 0)
        return version;
    if (errno == ENOSYS || errno == EOPNOTSUPP)
        return 0;
    throw LocalAnalysisSandboxError(Kind::fileAccessRemoval, errno);
}

} // namespace

bool LandlockFileAccess::removeAll()
{
    const long version = kernelVersion();
    if (version == 0)
        return false;
    // A kernel of the first version refuses to be asked about linking and renaming across folders;
    // later ones handle it, and with no rule it is refused like everything else.
    landlock_ruleset_attr ruleset{.handled_access_fs =
                                      kAccessOfTheFirstVersion | (version >= 2 ? LANDLOCK_ACCESS_FS_REFER : 0)};
    const long descriptor = syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0);
    if (descriptor < 0)
        throw LocalAnalysisSandboxError(Kind::fileAccessRemoval, errno);
    const long restricted = syscall(SYS_landlock_restrict_self, descriptor, 0);
    const int error = errno;
    close(static_cast<int>(descriptor));
    if (restricted != 0)
        throw LocalAnalysisSandboxError(Kind::fileAccessRemoval, error);
    return true;
}

} // namespace quillbrae
