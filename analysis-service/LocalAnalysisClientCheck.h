#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace quillbrae {

// Decides whether the process at the other end of the service's connection is the app that this
// very service belongs to: the executable `bin/quillbrae` of the install tree (or build tree) in
// whose `libexec/quillbrae/` the service lies, running as the same user, as the service's parent.
// All paths come from where the service itself lies, so a copy of the whole tree elsewhere serves
// its own app. There is no way around the check: tests call verifyClientProcess directly.
class LocalAnalysisClientCheck {
public:
    LocalAnalysisClientCheck() = delete;

    static constexpr std::string_view serviceName = "QuillbraeLocalAnalysis";
    static constexpr std::string_view serviceFolder = "libexec/quillbrae";
    static constexpr std::string_view appExecutable = "bin/quillbrae";

    // The other end of a connected UNIX socket, as the kernel recorded it when the socket was made.
    struct Peer {
        pid_t pid = 0;
        uid_t uid = 0;
    };

    // Checks the peer of `connection` against this process (its user, its parent and
    // /proc/self/exe), reading nothing from the connection. False for any failed step.
    static bool acceptConnection(int connection);

    // The check on explicit facts. True only when every step passes:
    // 1. the peer runs as `ownUID` and is the process `parentPID`;
    // 2. `serviceExecutable` (an absolute path) is `<tree>/libexec/quillbrae/QuillbraeLocalAnalysis`;
    // 3. `<tree>/bin/quillbrae`, with its symbolic links resolved, exists;
    // 4. the peer's executable as the kernel reports it (/proc/<pid>/exe, raw bytes) is exactly
    //    that path, and is the same file (device and inode), so a replaced or deleted app fails.
    static bool verifyClientProcess(const Peer& peer, uid_t ownUID, pid_t parentPID,
                                    const std::string& serviceExecutable);
};

} // namespace quillbrae
