// The built service itself, started the way the app starts it: its end of a socket pair as
// descriptor 3.

#include "Service/LocalAnalysisFrameReader.h"
#include "Service/LocalAnalysisFrameWriter.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

#ifdef QUILLBRAE_SERVICE_LINKED_STATICALLY
// The shared libraries an executable names, from its dynamic section.
std::vector<std::string> neededLibraries(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(file), {}};
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    const auto section = [&](std::size_t index) {
        Elf64_Shdr entry;
        std::memcpy(&entry, image.data() + header.e_shoff + index * header.e_shentsize, sizeof entry);
        return entry;
    };
    std::vector<std::string> needed;
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr dynamic = section(index);
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        const Elf64_Shdr names = section(dynamic.sh_link);
        for (std::size_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.sh_size; offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, image.data() + dynamic.sh_offset + offset, sizeof entry);
            if (entry.d_tag == DT_NEEDED)
                needed.emplace_back(image.data() + names.sh_offset + entry.d_un.d_val);
        }
    }
    return needed;
}

// The app starts the service for every call, so whatever it loads is paid per call: it is linked
// to need the C library alone.
TEST(LocalAnalysisService, NeedsNoSharedLibraryButTheCLibrary)
{
    const std::vector<std::string> needed = neededLibraries(QUILLBRAE_SERVICE_EXECUTABLE);
    ASSERT_FALSE(needed.empty()) << "no dynamic section read";
    for (const std::string& library : needed) {
        EXPECT_TRUE(library == "libc.so.6" || library == "libm.so.6" || library.starts_with("ld-linux")) << library;
    }
}
#endif

} // namespace
} // namespace quillbrae
