#include "Catalogs/CatalogRequest.h"

#include <utility>

namespace quillbrae::CatalogRequest {

HTTPRequest get(std::string url, const CatalogContact& contact)
{
    HTTPRequest request(std::move(url));
    request.timeout = std::chrono::seconds(60);
    request.setHeader("User-Agent", contact.userAgent());
    return request;
}

} // namespace quillbrae::CatalogRequest
