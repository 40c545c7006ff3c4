/*
 * Builds the HTTP requests sent to model providers: get sets the shared time-out and headers, and
 * post starts from get, then adds the method and the encoded JSON body.
 */
#include "Providers/ProviderRequest.h"

#include "Platform/JSONWriter.h"

#include <chrono>
#include <utility>

namespace quillbrae::ProviderRequest {

HTTPRequest get(std::string url, const CatalogContact& contact)
{
    HTTPRequest request(std::move(url));
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("User-Agent", contact.userAgent());
    return request;
}

HTTPRequest post(std::string url, const nlohmann::ordered_json& body, const CatalogContact& contact)
{
    // Encoding runs before the request exists, so a JSONWriteError leaves no half-built request
    // behind.
    std::string encoded = encodeJSON(body);
    HTTPRequest request = get(std::move(url), contact);
    request.method = "POST";
    request.body = std::move(encoded);
    return request;
}

} // namespace quillbrae::ProviderRequest
