#include "Platform/HTTPURL.h"

#include <curl/curl.h>

#include <memory>

namespace quillbrae {
namespace {

struct CURLUDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<std::string> part(CURLU* handle, CURLUPart which)
{
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, 0) != CURLUE_OK)
        return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

} // namespace

std::optional<HTTPURL> HTTPURL::parse(std::string_view text)
{
    const std::unique_ptr<CURLU, CURLUDeleter> handle(curl_url());
    if (!handle)
        return std::nullopt;
    const std::string url(text);
    if (url.find('\0') != std::string::npos || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty() || (*scheme != "http" && *scheme != "https"))
        return std::nullopt;
    return HTTPURL{std::move(*scheme), std::move(*host)};
}

} // namespace quillbrae
