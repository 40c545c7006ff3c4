#include "LocalAnalysisSandbox.h"

#include "LocalAnalysisConnection.h"
#include "LocalAnalysisSandboxError.h"
#include "LocalAnalysisServiceTesting.h"

#include "Platform/UUID.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

constexpr int kSandboxFailed = 71;
constexpr int kDescriptorsLeftOpen = 72;

// The descriptors this process has open, besides the one that lists them.
int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count - 1;
}

std::string statusLine(pid_t pid, std::string_view field)
{
    const std::string status = testing::readFile("/proc/" + std::to_string(pid) + "/status");
    const auto start = status.find(std::string(field) + ":");
    return start == std::string::npos ? std::string{} : status.substr(start, status.find('\n', start) - start);
}

// A forked child enters the sandbox and serves the connection, as the service does after its
// client check; the test asks it through the connection, like the app.
TEST(LocalAnalysisSandbox, LeavesTheServiceWithoutNetworkButAbleToAnalyse)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        try {
            LocalAnalysisSandbox::enter(ends[1]);
        } catch (const LocalAnalysisSandboxError&) {
            _exit(kSandboxFailed);
        }
        if (openDescriptors() != 4)
            _exit(kDescriptorsLeftOpen);
        LocalAnalysisConnection::serve(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    const int app = ends[0];
    LocalAnalysisFrameWriter writer(app);
    LocalAnalysisFrameReader reader(app);

    writer.write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::verifyNoNetwork, 1));
    EXPECT_EQ(reader.read(), LocalAnalysisFrame::reply(1, std::string(1, '\1')));
    EXPECT_EQ(statusLine(child, "Seccomp"), "Seccomp:\t2");
    EXPECT_EQ(statusLine(child, "NoNewPrivs"), "NoNewPrivs:\t1");

    writer.write(
        LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, 2,
                                 testing::requestBlob(LocalAnalysisOperation::profile, UUID::random().uuidString(),
                                                      {{.data = R"([{"a":1},{"a":2}])", .label = "a.json"}})));
    std::optional<LocalAnalysisFrame> frame;
    while ((frame = reader.read()) && frame->kind == LocalAnalysisFrameKind::progress) { }
    ASSERT_TRUE(frame);
    EXPECT_EQ(testing::outcome(frame->body), "result");

    shutdown(app, SHUT_WR);
    EXPECT_EQ(reader.read(), std::nullopt);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(app);
}

} // namespace
} // namespace quillbrae
