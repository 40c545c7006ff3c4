#include "NetworkProbe.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr int kSeccompFilterMode = 2;
constexpr unsigned short kDiscardPort = 9;

bool refusedBySandbox(int error)
{
    return error == EPERM && prctl(PR_GET_SECCOMP) == kSeccompFilterMode;
}

} // namespace

bool NetworkProbe::probeNoNetwork()
{
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return refusedBySandbox(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDiscardPort);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    const bool refused = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        && refusedBySandbox(errno);
    close(descriptor);
    return refused;
}

} // namespace quillbrae
