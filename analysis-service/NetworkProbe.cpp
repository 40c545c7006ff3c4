/*
 * Implements the service's own check that it cannot reach the network: the process must run under
 * a seccomp filter, then three probes each try one road out and count only a refusal. The probes
 * run in a fixed order and the check stops at the first that gets through.
 */
#include "NetworkProbe.h"

#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr int kSeccompFilterMode = 2;
constexpr unsigned short kDiscardPort = 9;

bool socketRefused()
{
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return errno == EPERM;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDiscardPort);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // Only EPERM at connect counts as refused; any other failure, such as no listener on port 9,
    // answers false like a successful connect.
    const bool refused =
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EPERM;
    close(descriptor);
    return refused;
}

bool ioUringRefused()
{
    io_uring_params parameters{};
    const long descriptor = syscall(SYS_io_uring_setup, 1, &parameters);
    if (descriptor < 0)
        return errno == EPERM || errno == ENOSYS;
    close(static_cast<int>(descriptor));
    return false;
}

bool fileOpenRefused()
{
    const int descriptor = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == EPERM || errno == EACCES;
    close(descriptor);
    return false;
}

} // namespace

bool NetworkProbe::probeNoNetwork()
{
    // Evaluated left to right, so a process outside filter mode answers false before any probe
    // touches a socket, ring or file.
    return prctl(PR_GET_SECCOMP) == kSeccompFilterMode && socketRefused() && ioUringRefused() && fileOpenRefused();
}

} // namespace quillbrae
