/*
 * Finds a module file in a list of folders and resolves one symbol in it through the dynamic
 * loader. openModule tries <prefix>/libexec/quillbrae, derived from /proc/self/exe, and then the
 * folders librarySearchPath gets from the loader. libraryModuleEntry then looks up the entry with
 * dlsym. Every failure becomes a LibraryModuleError of kind unavailable.
 */
#include "Platform/LibraryModule.h"

#include "Platform/LibraryModuleError.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>

namespace quillbrae {
namespace {

[[noreturn]] void unavailable(std::string explanation)
{
    throw LibraryModuleError(LibraryModuleError::Kind::unavailable, std::move(explanation));
}

std::string loaderError()
{
    // dlerror can return null, so a fallback keeps the explanation from being empty.
    const char* error = ::dlerror();
    return error ? error : "unknown error";
}

// The folders the loader searches for the libraries this program needs: those of
// LD_LIBRARY_PATH, the program's run path, the system's. A load by bare name would search them
// too, but a sanitizer that intercepts dlopen becomes the caller whose run path counts.
std::vector<std::filesystem::path> librarySearchPath()
{
    // dlopen with nullptr gives a handle to the program itself, whose search path dlinfo reports.
    void* const program = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (!program || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    // The first SERINFOSIZE call gives the buffer size. The second fills the new buffer's size and
    // count fields, which SERINFO needs before it writes the paths. Any failure yields an empty
    // list, leaving only the libexec folder.
    const std::unique_ptr<Dl_serinfo, decltype(&std::free)> info{static_cast<Dl_serinfo*>(std::malloc(size.dls_size)),
                                                                 &std::free};
    if (!info || ::dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) != 0
        || ::dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0)
        return {};
    std::vector<std::filesystem::path> folders;
    for (unsigned index = 0; index < info->dls_cnt; ++index)
        folders.emplace_back(info->dls_serpath[index].dls_name);
    return folders;
}

void* openModule(const char* moduleFileName)
{
    std::error_code error;
    // If the link cannot be read, the libexec folder is skipped and only the search path is tried.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::filesystem::path> folders;
    if (!error)
        folders.push_back(self.parent_path().parent_path() / "libexec" / "quillbrae");
    for (std::filesystem::path& folder : librarySearchPath())
        folders.push_back(std::move(folder));
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path module = folder / moduleFileName;
        // A folder without the file is passed over, but a file that exists and fails to load ends
        // the search with the loader's message.
        if (!std::filesystem::exists(module, error))
            continue;
        if (void* loaded = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL))
            return loaded;
        unavailable(loaderError());
    }
    // Reached only when no folder held the file; the test compares this exact text.
    unavailable(std::string{moduleFileName}
                + " is neither in ../libexec/quillbrae/ beside the program nor along its library search path");
}

} // namespace

void* libraryModuleEntry(const char* moduleFileName, const char* entryName)
{
    void* const module = openModule(moduleFileName);
    // The loader's message for a missing symbol names the entry, which the test checks.
    void* const entry = ::dlsym(module, entryName);
    if (!entry)
        unavailable(loaderError());
    return entry;
}

} // namespace quillbrae
