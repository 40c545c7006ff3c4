/*
 * Runs external programs for tests through posix_spawnp, without a shell, and waits for their exit
 * status. Each running function builds spawn file actions that redirect the child's standard
 * output and error, hands them to start, which spawns and destroys them, and then waits in
 * exitStatus. programOutput also reads the child's output through a pipe and keeps its standard
 * error in a temporary file for the error message. findProgram searches PATH on its own, so a test
 * can check that a program is installed before running it.
 */
#include "ExternalProgram.h"

#include "Platform/SystemFileOperations.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace quillbrae::testing {
namespace {

// Starts the program with the file actions, which are destroyed here whatever happens.
pid_t start(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions)
{
    // The pointers borrow from `arguments`, which outlives the spawn call.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument list of a new program must end with a null pointer.
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp searches PATH when argv[0] has no slash, and it returns its error number rather
    // than setting errno.
    const int spawnError = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // Destroyed before the error check, so the actions are released on failure as well as on
    // success.
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::system_error(spawnError, std::generic_category(), "cannot start " + arguments.at(0));
    return child;
}

int exitStatus(pid_t child, const std::string& name)
{
    int status = 0;
    // A signal that interrupts the wait makes it start again; any other error is thrown.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    // With no options, waitpid returns only when the child has ended, so a child that did not exit
    // was ended by a signal, such as SIGKILL, and this throws instead of returning a status.
    if (!WIFEXITED(status))
        throw std::runtime_error(name + " ended by a signal");
    return WEXITSTATUS(status);
}

// Everything left to read from the descriptor, up to its end.
std::string readToEnd(int descriptor)
{
    std::string text;
    char buffer[4096];
    while (true) {
        // read returns 0 only at end of file, which on a pipe means no process holds its write end
        // open any longer.
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0)
            return text;
        else if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "read");
    }
}

} // namespace

std::optional<std::filesystem::path> findProgram(const std::string& name)
{
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr)
        return std::nullopt;
    std::string_view remaining{searchPath};
    while (!remaining.empty()) {
        // "/usr/bin::/bin" gives "/usr/bin", then "", then "/bin"; the empty entry is skipped, so
        // the current folder is never searched.
        const std::size_t colon = remaining.find(':');
        const std::string_view folder = remaining.substr(0, colon);
        // The last entry has no colon, so remaining becomes empty and the loop ends.
        remaining = colon == std::string_view::npos ? std::string_view{} : remaining.substr(colon + 1);
        if (folder.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path{folder} / name;
        // Folders are tried in PATH order and the first executable match wins.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

int runProgram(const std::vector<std::string>& arguments, const std::optional<std::filesystem::path>& standardOutput)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = standardOutput ? standardOutput->string() : "/dev/null";
    // O_TRUNC replaces an existing file; mode 0600 applies only when the file is created.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    return exitStatus(start(arguments, actions), arguments.at(0));
}

int runProgramShowingOutput(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no file actions, the child writes to this process's standard output and error.
    return exitStatus(start(arguments, actions), arguments.at(0));
}

std::string programOutput(const std::vector<std::string>& arguments)
{
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child; dup2 gives it a copy of the write end as
    // standard output, without the flag.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    FileDescriptor readEnd{ends[0]};
    FileDescriptor writeEnd{ends[1]};
    // Standard error goes to a file rather than a second pipe, so a program that writes much to
    // both can never block on the one this side is not reading yet.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), &std::fclose);
    if (!errors || ::fcntl(::fileno(errors.get()), F_SETFD, FD_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "tmpfile");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(errors.get()), STDERR_FILENO);
    const pid_t child = start(arguments, actions);
    // The write end held here is given up before reading, or read would never see end of file.
    writeEnd = FileDescriptor{};
    // The output is read in full before waiting, so a child that fills the pipe is not left
    // blocked.
    std::string output = readToEnd(readEnd.get());
    const int status = exitStatus(child, arguments.at(0));
    if (status != 0) {
        ::lseek(::fileno(errors.get()), 0, SEEK_SET);
        throw std::runtime_error(arguments.at(0) + " exited with status " + std::to_string(status) + ": "
                                 + readToEnd(::fileno(errors.get())));
    }
    return output;
}

} // namespace quillbrae::testing
