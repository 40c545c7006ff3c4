#include "ExternalProgram.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillbrae::testing {

std::optional<std::filesystem::path> findProgram(const std::string& name)
{
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr)
        return std::nullopt;
    std::string_view remaining{searchPath};
    while (!remaining.empty()) {
        const std::size_t colon = remaining.find(':');
        const std::string_view folder = remaining.substr(0, colon);
        remaining = colon == std::string_view::npos ? std::string_view{} : remaining.substr(colon + 1);
        if (folder.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path{folder} / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

int runProgram(const std::vector<std::string>& arguments, const std::optional<std::filesystem::path>& standardOutput)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = standardOutput ? standardOutput->string() : "/dev/null";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawnError = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::system_error(spawnError, std::generic_category(), "cannot start " + arguments.at(0));

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    if (!WIFEXITED(status))
        throw std::runtime_error(arguments.at(0) + " ended by a signal");
    return WEXITSTATUS(status);
}

} // namespace quillbrae::testing
