#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae::testing {

// The program's path found on PATH; absent when it is not installed.
std::optional<std::filesystem::path> findProgram(const std::string& name);

// Runs a program found on PATH with the arguments (arguments[0] is its name) and waits for it. Its
// standard output goes to `standardOutput` (/dev/null when absent) and its standard error to
// /dev/null, so tests stay quiet. Returns the exit status; throws when it cannot be started or
// ends by a signal.
int runProgram(const std::vector<std::string>& arguments,
               const std::optional<std::filesystem::path>& standardOutput = std::nullopt);

// Runs a program found on PATH, or given by its path, with the arguments (arguments[0] is its name)
// and waits for it; what it writes goes where this program's output and errors go. Returns the exit
// status; throws when it cannot be started or ends by a signal.
int runProgramShowingOutput(const std::vector<std::string>& arguments);

// Runs a program found on PATH with the arguments (arguments[0] is its name), without a shell, and
// returns what it wrote on its standard output. Throws when it cannot be started, ends by a signal
// or exits with a status other than 0; the message then holds what it wrote on standard error.
std::string programOutput(const std::vector<std::string>& arguments);

} // namespace quillbrae::testing
