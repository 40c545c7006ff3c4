/*
 * Forwards both URL operations to the loaded HTTP transport library, so libcurl alone decides how
 * a URL reads and how its path is replaced.
 */
#include "Platform/HTTPURL.h"

#include "Platform/HTTPTransportLibrary.h"

namespace quillbrae {

std::optional<HTTPURL> HTTPURL::parse(std::string_view text)
{
    return HTTPTransportLibrary::loaded().parseURL(text);
}

std::optional<std::string> HTTPURL::replacingPath(std::string_view text, std::string_view encodedPath)
{
    return HTTPTransportLibrary::loaded().replacingURLPath(text, encodedPath);
}

} // namespace quillbrae
