#include "HTTPTransport/HTTPTransportModule.h"

#include <curl/curl.h>

namespace quillbrae {

// libcurl's global set-up is not safe to race; the module's one instance is made once.
HTTPTransportModule::HTTPTransportModule() : initialisation_(curl_global_init(CURL_GLOBAL_DEFAULT))
{
}

std::string HTTPTransportModule::transportCodeDescription(int transportCode) const
{
    return curl_easy_strerror(CURLcode(transportCode));
}

} // namespace quillbrae

const quillbrae::HTTPTransportLibrary* quillbraeHTTPTransport()
{
    static const quillbrae::HTTPTransportModule library;
    return &library;
}
