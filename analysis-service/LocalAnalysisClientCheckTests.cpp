/*
 * Tests LocalAnalysisClientCheck against throwaway install trees in a temporary directory, each
 * with a real process running from the tree's app. Most cases call verifyClientProcess with
 * explicit facts, changing one fact at a time; one case goes through acceptConnection on a socket
 * pair.
 */
#include "LocalAnalysisClientCheck.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

namespace fs = std::filesystem;
using Peer = LocalAnalysisClientCheck::Peer;

// An install tree whose app is a copy of sleep(1), so a real process runs from it.
fs::path makeTree(const fs::path& root)
{
    // Only the service's path matters to the check, so its file stays empty, while the app is a
    // real executable.
    fs::create_directories(root / "bin");
    fs::create_directories(root / "libexec/quillbrae");
    // A copy rather than a link, so /proc/<pid>/exe of the started process names a file inside
    // this tree.
    fs::copy_file("/bin/sleep", root / "bin/quillbrae");
    testing::writeFile(root / "libexec/quillbrae/QuillbraeLocalAnalysis", "");
    return root / "libexec/quillbrae/QuillbraeLocalAnalysis";
}

// A process running the given executable until the end of the test.
class RunningProgram {
public:
    explicit RunningProgram(const fs::path& executable)
    {
        const std::string path = executable.string();
        // The argument "30" keeps sleep running for 30 seconds, longer than any of these tests
        // takes.
        char* const arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
            throw std::runtime_error("posix_spawn");
    }
    ~RunningProgram() { stop(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }
    void stop()
    {
        // The process is reaped only when the kill succeeded, so a process that was never started
        // is not waited for.
        if (pid_ > 0 && kill(pid_, SIGKILL) == 0)
            waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

struct CheckCase {
    std::string_view name;
    Peer peer;
    uid_t ownUID;
    pid_t parentPID;
    std::string serviceExecutable;
    bool expected;
};

TEST(LocalAnalysisClientCheck, AcceptsOnlyTheAppOfItsOwnTreeAsItsParent)
{
    testing::TemporaryDirectory folder;
    const auto service = makeTree(folder / "tree");
    const auto otherService = makeTree(folder / "other");
    RunningProgram app(folder / "tree/bin/quillbrae");
    const pid_t pid = app.pid();
    const uid_t uid = getuid();
    const Peer peer{.pid = pid, .uid = uid};

    // Each case changes one fact from the first, accepted case. "another user" fails on the uid
    // and "not its parent" on the parent pid. The other tree's app is a separate copy at a
    // different path, so its bytes do not match. The outside, renamed and relative paths fail to
    // yield a tree, and the tree without an app fails in realpath.
    const CheckCase cases[] = {
        {"the app of its tree", peer, uid, pid, service, true},
        {"another user", peer, uid + 1, pid, service, false},
        {"not its parent", peer, uid, getpid(), service, false},
        {"an app of the same name in another tree", peer, uid, pid, otherService, false},
        {"a service outside libexec/quillbrae", peer, uid, pid,
         (folder / "tree/lib/quillbrae/QuillbraeLocalAnalysis").string(), false},
        {"a service of another name", peer, uid, pid, (folder / "tree/libexec/quillbrae/Other").string(), false},
        {"a relative service path", peer, uid, pid, "libexec/quillbrae/QuillbraeLocalAnalysis", false},
        {"a tree without an app", peer, uid, pid, "/nonexistent/libexec/quillbrae/QuillbraeLocalAnalysis", false},
        {"process 1", Peer{.pid = 1, .uid = uid}, uid, 1, service, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalAnalysisClientCheck::verifyClientProcess(c.peer, c.ownUID, c.parentPID, c.serviceExecutable),
                  c.expected)
            << c.name;
}

TEST(LocalAnalysisClientCheck, RefusesAnAppThatWasReplacedWhileRunning)
{
    testing::TemporaryDirectory folder;
    const auto service = makeTree(folder / "tree");
    RunningProgram app(folder / "tree/bin/quillbrae");
    fs::copy_file("/bin/sleep", folder / "replacement");
    // rename puts a new file under the app's name while the running process keeps the old one, so
    // the peer no longer runs the file that the name refers to.
    fs::rename(folder / "replacement", folder / "tree/bin/quillbrae");
    EXPECT_FALSE(LocalAnalysisClientCheck::verifyClientProcess({.pid = app.pid(), .uid = getuid()}, getuid(), app.pid(),
                                                               service));
}

TEST(LocalAnalysisClientCheck, RefusesAProcessThatHasEnded)
{
    testing::TemporaryDirectory folder;
    const auto service = makeTree(folder / "tree");
    RunningProgram app(folder / "tree/bin/quillbrae");
    const pid_t pid = app.pid();
    // Once the process has been killed and reaped, its /proc entry is gone and linkTarget returns
    // absent.
    app.stop();
    EXPECT_FALSE(LocalAnalysisClientCheck::verifyClientProcess({.pid = pid, .uid = getuid()}, getuid(), pid, service));
}

TEST(LocalAnalysisClientCheck, RefusesAConnectionFromItself)
{
    // Both ends belong to the test process, so the peer pid is this process itself and never its
    // parent.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    EXPECT_FALSE(LocalAnalysisClientCheck::acceptConnection(ends[1]));
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace quillbrae
