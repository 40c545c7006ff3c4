#include "Platform/HTTPTransportLibrary.h"

#include "Platform/LibraryModule.h"

namespace quillbrae {

const HTTPTransportLibrary& HTTPTransportLibrary::loaded()
{
    // A failed load is tried again on the next call, as a static whose initialisation throws is.
    static const HTTPTransportLibrary& library = *reinterpret_cast<decltype(&quillbraeHTTPTransport)>(
        libraryModuleEntry(moduleFileName, "quillbraeHTTPTransport"))();
    return library;
}

} // namespace quillbrae
