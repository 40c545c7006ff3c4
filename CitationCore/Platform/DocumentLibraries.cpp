#include "Platform/DocumentLibraries.h"

#include "Platform/DocumentLibraryModuleError.h"

#include <filesystem>
#include <system_error>

#include <dlfcn.h>

namespace quillbrae {
namespace {

[[noreturn]] void unavailable(std::string explanation)
{
    throw DocumentLibraryModuleError(DocumentLibraryModuleError::Kind::unavailable, std::move(explanation));
}

std::string loaderError()
{
    const char* error = ::dlerror();
    return error ? error : "unknown error";
}

// The installed program finds the module in its own tree; a program of the build tree that does not
// sit in its bin/ (a test, a benchmark) finds it along its run path.
void* openModule()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside =
            self.parent_path().parent_path() / "libexec" / "quillbrae" / DocumentLibraries::moduleFileName;
        if (std::filesystem::exists(beside, error)) {
            if (void* module = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL))
                return module;
            unavailable(loaderError());
        }
    }
    if (void* module = ::dlopen(DocumentLibraries::moduleFileName, RTLD_NOW | RTLD_LOCAL))
        return module;
    unavailable(loaderError() + " (looked for beside the program in ../libexec/quillbrae/ and along its run path)");
}

const DocumentLibraries& load()
{
    void* const module = openModule();
    using Entry = const DocumentLibraries& (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, "quillbraeDocumentLibraries"));
    if (!entry)
        unavailable(loaderError());
    return entry();
}

} // namespace

const DocumentLibraries& DocumentLibraries::loaded()
{
    // A failed load is tried again on the next call, as a static whose initialisation throws is.
    static const DocumentLibraries& libraries = load();
    return libraries;
}

} // namespace quillbrae
