#pragma once

namespace quillbrae {

// Loads the module file of that name and gives the address of its entry function. A module sits in
// `<prefix>/libexec/quillbrae/` beside the program's `<prefix>/bin/`, where the installed program
// and the build tree's app find it; other programs of the build tree (tests, benchmarks) find it
// along their run path. The first folder that holds the file decides: a module there that cannot
// be loaded is an error, never a reason to look further. Throws LibraryModuleError when the module
// is missing, cannot be loaded or lacks the entry. Each call loads anew (the loader counts the
// references); callers keep what the entry gives.
void* libraryModuleEntry(const char* moduleFileName, const char* entryName);

} // namespace quillbrae
