/*
 * Checks the base as an http or https URL, strips one trailing slash, appends the already-encoded
 * path and the percent-encoded query items (the first after ?, the rest after &), then parses the
 * joined text again.
 */
#include "Platform/URLBuilder.h"

#include "Platform/HTTPURL.h"
#include "Platform/PercentEncoding.h"

namespace quillbrae::URLBuilder {

std::optional<std::string> url(std::string_view baseAddress, std::string_view encodedPath,
                               const std::vector<URLQueryItem>& queryItems)
{
    if (!HTTPURL::parse(baseAddress))
        return std::nullopt;
    if (baseAddress.ends_with('/'))
        baseAddress.remove_suffix(1);
    std::string text(baseAddress);
    text += encodedPath;
    char separator = '?';
    for (const auto& item : queryItems) {
        text += separator;
        text += percentEncodedQueryComponent(item.name);
        text += '=';
        text += percentEncodedQueryComponent(item.value);
        separator = '&';
    }
    // The path and the query are appended unchecked, so the joined text is parsed again before it
    // is returned.
    if (!HTTPURL::parse(text))
        return std::nullopt;
    return text;
}

} // namespace quillbrae::URLBuilder
