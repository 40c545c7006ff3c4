/*
 * Builds a temporary tree holding a copy of the running program at bin/quillbrae and a copy of a
 * given service under libexec/quillbrae, then runs the program copy; runningAsTheApp recognises
 * that copy by its path.
 */
#include "PrivateAppTree.h"

#include "ExternalProgram.h"

namespace quillbrae::testing {
namespace {

namespace fs = std::filesystem;

fs::path ownExecutable()
{
    // Reads the procfs link to the running executable, so this works only on Linux.
    return fs::read_symlink("/proc/self/exe");
}

} // namespace

bool PrivateAppTree::runningAsTheApp()
{
    const fs::path executable = ownExecutable();
    return executable.filename() == "quillbrae" && executable.parent_path().filename() == "bin";
}

PrivateAppTree::PrivateAppTree(const fs::path& serviceExecutable)
{
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "libexec/quillbrae");
    fs::copy_file(ownExecutable(), root_ / "bin/quillbrae");
    fs::copy_file(serviceExecutable, root_ / "libexec/quillbrae/QuillbraeLocalAnalysis");
}

int PrivateAppTree::run(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command{(root_ / "bin/quillbrae").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgramShowingOutput(command);
}

} // namespace quillbrae::testing
