#include "Platform/DocumentLibraries.h"

#include "Platform/LibraryModule.h"

namespace quillbrae {

const DocumentLibraries& DocumentLibraries::loaded()
{
    // A failed load is tried again on the next call, as a static whose initialisation throws is.
    static const DocumentLibraries& libraries = *reinterpret_cast<decltype(&quillbraeDocumentLibraries)>(
        libraryModuleEntry(moduleFileName, "quillbraeDocumentLibraries"))();
    return libraries;
}

} // namespace quillbrae
