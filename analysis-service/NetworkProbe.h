#pragma once

namespace quillbrae {

// Checks from inside the service that it cannot reach the network.
class NetworkProbe {
public:
    NetworkProbe() = delete;

    // True only when this process runs under a seccomp filter (mode 2) and each road out is
    // refused: opening an IPv4 connection to 127.0.0.1 port 9 fails with EPERM (at the socket or
    // at the connect); setting up an io_uring, whose operations open and connect sockets without
    // the socket calls, fails with EPERM (or ENOSYS on a kernel without io_uring); and opening a
    // file (the root folder, which always exists) fails with EPERM or EACCES, so no socket file or
    // device can be reached either. A process that gets further on any road answers false.
    static bool probeNoNetwork();
};

} // namespace quillbrae
