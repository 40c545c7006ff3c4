// The built service itself, started the way the app starts it: its end of a socket pair as
// descriptor 3.

#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr int kExitRefusedPeer = 77;

TEST(LocalAnalysisService, ClosesTheConnectionWithoutAnsweringAParentThatIsNotItsApp)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // The call waits in the connection before the service starts: the service checks its peer
    // before reading a byte and may have exited before a call sent afterwards could be written.
    LocalAnalysisFrameWriter(ends[0]).write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::diagnostic, 1));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    char* const arguments[] = {const_cast<char*>(QUILLBRAE_SERVICE_EXECUTABLE), nullptr};
    pid_t service = 0;
    ASSERT_EQ(posix_spawn(&service, QUILLBRAE_SERVICE_EXECUTABLE, &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);

    EXPECT_EQ(LocalAnalysisFrameReader(ends[0]).read(), std::nullopt);
    int status = 0;
    ASSERT_EQ(waitpid(service, &status, 0), service);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitRefusedPeer);
    close(ends[0]);
}

} // namespace
} // namespace quillbrae
