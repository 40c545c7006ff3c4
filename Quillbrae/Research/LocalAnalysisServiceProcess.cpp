/*
 * Starts the local-analysis service as a child process joined to the app by a Unix socket pair,
 * and ends it again. start creates the pair and maps the service's end onto descriptor 3 through
 * posix_spawn file actions. It also resets the child's signal mask and dispositions, spawns with
 * an empty environment and keeps only the app's end. The destructor closes that end, polls waitpid
 * until the child has exited, and after a grace period kills and reaps it. installedExecutable
 * derives the service's path from where the running binary lies.
 */
#include "Research/LocalAnalysisServiceProcess.h"

#include "Research/LocalAnalysisError.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

// The descriptor number the service reads its connection from; start dup2s the service end onto
// it.
constexpr int kServiceConnectionDescriptor = 3;
// A service whose app has gone ends within milliseconds; one still there after this is stuck.
constexpr auto kExitGrace = std::chrono::seconds{1};
// With a 1 second grace and a 5 ms poll, the destructor checks at most about 200 times before it
// kills the process.
constexpr auto kExitPoll = std::chrono::milliseconds{5};

// Owns the spawn attributes for the length of one spawn.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
};

// True once the child has been reaped or can no longer be waited for. With WNOHANG, waitpid
// returns 0 while the child still runs, which gives false. With options 0 it blocks until the
// child ends. EINTR simply loops.
bool reaped(pid_t process, int options)
{
    for (;;) {
        int status = 0;
        const pid_t result = waitpid(process, &status, options);
        if (result == process)
            return true;
        // ECHILD: already reaped elsewhere; there is nothing left to wait for.
        if (result < 0 && errno != EINTR)
            return true;
        if (result == 0)
            return false;
    }
}

} // namespace

std::filesystem::path LocalAnalysisServiceProcess::installedExecutable()
{
    std::error_code error;
    // /proc/self/exe names the running binary. For a binary at /usr/bin/quillbrae, the two
    // parent_path steps give /usr, so the service is
    // /usr/libexec/quillbrae/QuillbraeLocalAnalysis.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw LocalAnalysisError(LocalAnalysisError::Kind::unavailable);
    return self.parent_path().parent_path() / "libexec" / "quillbrae" / "QuillbraeLocalAnalysis";
}

std::unique_ptr<LocalAnalysisServiceProcess> LocalAnalysisServiceProcess::start(const std::filesystem::path& executable)
{
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of any exec'd child; only the dup2'd copy at descriptor 3
    // survives exec.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw LocalAnalysisError(LocalAnalysisError::Kind::unavailable);
    const int appEnd = ends[0];
    const int serviceEnd = ends[1];

    SpawnSetup setup;
    // dup2 onto descriptor 3 clears close-on-exec for that one descriptor, even when the socket
    // already is descriptor 3.
    posix_spawn_file_actions_adddup2(&setup.actions, serviceEnd, kServiceConnectionDescriptor);
    // An empty signal mask and every signal reset to its default, so the child inherits no blocked
    // or ignored signals from the app.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string path = executable.string();
    char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
    char* const environment[] = {nullptr};
    pid_t process = 0;
    const int failure = posix_spawn(&process, path.c_str(), &setup.actions, &setup.attributes, arguments, environment);
    // The parent's copy of the service end is closed whether or not the spawn worked, so the app's
    // end sees end-of-file once the child is gone.
    close(serviceEnd);
    if (failure != 0) {
        close(appEnd);
        throw LocalAnalysisError(LocalAnalysisError::Kind::unavailable);
    }
    return std::unique_ptr<LocalAnalysisServiceProcess>(new LocalAnalysisServiceProcess(appEnd, process));
}

LocalAnalysisServiceProcess::~LocalAnalysisServiceProcess()
{
    // Closing the app's end first is what tells the service to end; the polling only waits for
    // that.
    close(connection_);
    const auto giveUp = std::chrono::steady_clock::now() + kExitGrace;
    while (!reaped(process_, WNOHANG)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            kill(process_, SIGKILL);
            reaped(process_, 0);
            return;
        }
        std::this_thread::sleep_for(kExitPoll);
    }
}

} // namespace quillbrae
