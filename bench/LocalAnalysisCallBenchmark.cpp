// One whole call of the app to its local-analysis service: start the service with its end of a
// socket pair as descriptor 3, send one profile request for a tiny dataset, read its progress and
// reply, close the connection and wait for the service to end; in alternation with starting
// /bin/true, in the same run.
//
// The service serves only the app of its own tree (`<tree>/bin/quillbrae` as its parent), so this
// program first lays out a private tree with a copy of the built service and itself as the app,
// and runs a copy of itself from there.

#include "Platform/UUID.h"
#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"
#include "Service/LocalAnalysisXPCRequest.h"
#include "Service/LocalAnalysisXPCResponse.h"

#include "CommandTiming.h"
#include "PrivateAppTree.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace bench = quillbrae::bench;
namespace fs = std::filesystem;
using namespace quillbrae;

constexpr std::string_view kTinyDataset = R"([{"year":2021,"citations":4,"field":"biology"},)"
                                          R"({"year":2022,"citations":9,"field":"physics"},)"
                                          R"({"year":2023,"citations":1,"field":"biology"}])";

fs::path ownExecutable()
{
    return fs::read_symlink("/proc/self/exe");
}

void oneCall(const std::string& service, const std::string& request)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    char* const arguments[] = {const_cast<char*>(service.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, service.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0)
        throw std::runtime_error("posix_spawn failed");

    LocalAnalysisFrameWriter(ends[0]).write(LocalAnalysisFrame::call(LocalAnalysisFrameKind::execute, 1, request));
    LocalAnalysisFrameReader reader(ends[0]);
    std::optional<LocalAnalysisFrame> frame;
    while ((frame = reader.read()) && frame->kind == LocalAnalysisFrameKind::progress) { }
    if (!frame || !LocalAnalysisXPCResponse::decode(frame->body).result)
        throw std::runtime_error("the call gave no contract");
    shutdown(ends[0], SHUT_WR);
    reader.read();
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the service did not end cleanly");
}

// Ours against the least any one-process-per-call design pays: starting /bin/true and waiting for
// it (target: a median at most 2.5 times that).
void BM_ProfileCallVersusSpawningTrue(benchmark::State& state)
{
    const std::string service =
        (ownExecutable().parent_path().parent_path() / "libexec/quillbrae/QuillbraeLocalAnalysis").string();
    const std::string request =
        LocalAnalysisXPCRequest{.id = UUID::random().uuidString(),
                                .operation = "profile",
                                .inputs = {{.data = std::string(kTinyDataset), .label = "tiny.json"}}}
            .encoded();
    bench::compareInAlternation(
        state, [&] { return bench::timeCall([&] { oneCall(service, request); }); }, "spawning /bin/true",
        [] { return bench::timeProgram({"/bin/true"}); });
}
BENCHMARK(BM_ProfileCallVersusSpawningTrue)->Iterations(101)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!quillbrae::testing::PrivateAppTree::runningAsTheApp())
        return quillbrae::testing::PrivateAppTree(QUILLBRAE_SERVICE_EXECUTABLE).run({argv + 1, argv + argc});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
