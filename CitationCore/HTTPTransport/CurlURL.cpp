/*
 * Reads and rewrites http and https URLs through libcurl's URL API. httpURLHandle parses the text
 * and rejects other schemes, an empty host and embedded NULs. parseURL copies the scheme, host,
 * path and optional port into an HTTPURL, and replacingURLPath swaps in an encoded path and gives
 * back the whole URL.
 */
#include "HTTPTransport/HTTPTransportModule.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>

namespace quillbrae {
namespace {

struct CURLUDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using URLHandle = std::unique_ptr<CURLU, CURLUDeleter>;

// Copies libcurl's allocated string into a std::string and frees it with curl_free; gives nullopt
// when the part is absent or cannot be read.
std::optional<std::string> part(CURLU* handle, CURLUPart which)
{
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, 0) != CURLUE_OK)
        return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

// The handle of an http or https URL with a host; null for any other text.
URLHandle httpURLHandle(std::string_view text)
{
    URLHandle handle(curl_url());
    if (!handle)
        return nullptr;
    const std::string url(text);
    // c_str() would end the text at its first NUL, so libcurl would parse only a prefix; such text
    // is refused instead.
    if (url.find('\0') != std::string::npos || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return nullptr;
    const auto scheme = part(handle.get(), CURLUPART_SCHEME);
    const auto host = part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty() || (*scheme != "http" && *scheme != "https"))
        return nullptr;
    return handle;
}

} // namespace

std::optional<HTTPURL> HTTPTransportModule::parseURL(std::string_view text) const
{
    const URLHandle handle = httpURLHandle(text);
    if (!handle)
        return std::nullopt;
    // httpURLHandle has already read the scheme and host, so both are present; a URL without a
    // path gets "/".
    HTTPURL url{*part(handle.get(), CURLUPART_SCHEME), *part(handle.get(), CURLUPART_HOST), std::nullopt,
                part(handle.get(), CURLUPART_PATH).value_or("/")};
    // libcurl has checked that a port it keeps is a number up to 65535.
    if (const auto port = part(handle.get(), CURLUPART_PORT)) {
        std::uint16_t number = 0;
        // A port that does not parse into 16 bits rejects the whole URL instead of being dropped.
        if (std::from_chars(port->data(), port->data() + port->size(), number).ec != std::errc{})
            return std::nullopt;
        url.port = number;
    }
    return url;
}

std::optional<std::string> HTTPTransportModule::replacingURLPath(std::string_view text,
                                                                 std::string_view encodedPath) const
{
    const URLHandle handle = httpURLHandle(text);
    const std::string path(encodedPath);
    // With no flags, libcurl stores the path as given and does not encode it, so the caller must
    // pass it already encoded.
    if (!handle || path.find('\0') != std::string::npos
        || curl_url_set(handle.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    // The URL is rebuilt with the new path and keeps the original scheme, host, port and query.
    return part(handle.get(), CURLUPART_URL);
}

} // namespace quillbrae
