#include "DocumentLibraries/DocumentLibraryModule.h"

#include <exiv2/exiv2.hpp>
#include <leptonica/allheaders.h>
#include <poppler-global.h>

namespace quillbrae {

DocumentLibraryModule::DocumentLibraryModule()
{
    // The libraries report damaged files and their own errors on standard error unless told
    // otherwise; every failure is seen in what they return.
    setMsgSeverity(L_SEVERITY_NONE);
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // The XMP toolkit must be set up once before images are read on several threads.
    Exiv2::XmpParser::initialize();
}

} // namespace quillbrae

const quillbrae::DocumentLibraries* quillbraeDocumentLibraries()
{
    static const quillbrae::DocumentLibraryModule libraries;
    return &libraries;
}
