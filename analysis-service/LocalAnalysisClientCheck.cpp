/*
 * Decides whether the process at the other end of a socket is the app this service belongs to.
 * acceptConnection gathers the kernel's record of the peer, this process's executable from
 * /proc/self/exe and its parent's process id, then hands them to verifyClientProcess. That
 * function derives the install tree from the service's own path, resolves the app path expected in
 * it, and compares it with the peer's /proc/<pid>/exe, first by bytes and then by device and
 * inode. Each helper returns absent or false on any failure, so any failed step refuses the
 * connection.
 */
#include "LocalAnalysisClientCheck.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrae {
namespace {

// The target of a symbolic link as raw bytes; absent when it cannot be read or is too long.
std::optional<std::string> linkTarget(const std::string& path)
{
    // readlink does not end the text with a NUL, and a result that fills the whole buffer may have
    // been cut short. With PATH_MAX of 4096, a length of 4096 is refused rather than taken as a
    // shorter path.
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 1 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::optional<std::string> resolvedPath(const std::string& path)
{
    // With a null buffer, realpath allocates the result with malloc, so it is released with
    // std::free. A path that does not exist yields null, which is how step 3 fails.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

// "<tree>" of "<tree>/libexec/quillbrae/QuillbraeLocalAnalysis"; absent for any other path.
std::optional<std::string> installTree(const std::string& serviceExecutable)
{
    // For "/opt/q/libexec/quillbrae/QuillbraeLocalAnalysis" the suffix is
    // "/libexec/quillbrae/QuillbraeLocalAnalysis" and the tree is "/opt/q". A path no longer than
    // the suffix would leave no tree, so it is refused.
    const std::string suffix = "/" + std::string(LocalAnalysisClientCheck::serviceFolder) + "/"
        + std::string(LocalAnalysisClientCheck::serviceName);
    if (serviceExecutable.size() <= suffix.size() || !serviceExecutable.starts_with('/')
        || !serviceExecutable.ends_with(suffix))
        return std::nullopt;
    return serviceExecutable.substr(0, serviceExecutable.size() - suffix.size());
}

bool sameFile(const std::string& lhs, const std::string& rhs)
{
    struct stat left { };
    struct stat right { };
    // stat follows symbolic links, so both names are compared as the files they finally reach.
    return stat(lhs.c_str(), &left) == 0 && stat(rhs.c_str(), &right) == 0 && left.st_dev == right.st_dev
        && left.st_ino == right.st_ino;
}

} // namespace

bool LocalAnalysisClientCheck::acceptConnection(int connection)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A length other than sizeof(ucred) means the kernel filled in some other structure, and
    // nothing in it is trusted.
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    const auto self = linkTarget("/proc/self/exe");
    if (!self)
        return false;
    const Peer peer{.pid = credentials.pid, .uid = credentials.uid};
    // Asked again afterwards: had the parent ended during the check, its process id could have
    // been given to another process, whose executable the check would then have read.
    const pid_t parent = getppid();
    // getppid is read before and after the check, and the answer counts only if the two reads
    // agree.
    return verifyClientProcess(peer, getuid(), parent, *self) && getppid() == parent;
}

bool LocalAnalysisClientCheck::verifyClientProcess(const Peer& peer, uid_t ownUID, pid_t parentPID,
                                                   const std::string& serviceExecutable)
{
    // Process ids 0 and 1 are refused even when they match, since neither can be the app that
    // started this service.
    if (peer.uid != ownUID || peer.pid != parentPID || peer.pid <= 1)
        return false;
    const auto tree = installTree(serviceExecutable);
    if (!tree)
        return false;
    const auto expected = resolvedPath(*tree + "/" + std::string(appExecutable));
    if (!expected)
        return false;
    const std::string peerExecutable = "/proc/" + std::to_string(peer.pid) + "/exe";
    const auto peerPath = linkTarget(peerExecutable);
    // The bytes must match and so must the inode. An app whose file was replaced under the same
    // name still matches by path, but stat of /proc/<pid>/exe reaches the old inode and the
    // comparison fails.
    return peerPath && *peerPath == *expected && sameFile(peerExecutable, *expected);
}

} // namespace quillbrae
