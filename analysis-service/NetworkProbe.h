#pragma once

namespace quillbrae {

// Checks from inside the service that it cannot reach the network.
class NetworkProbe {
public:
    NetworkProbe() = delete;

    // True only when this process runs under a seccomp filter (mode 2) and opening an IPv4
    // connection to 127.0.0.1 port 9 is refused with EPERM, at the socket or at the connect; a
    // process that could connect, or is refused for another reason, answers false.
    static bool probeNoNetwork();
};

} // namespace quillbrae
