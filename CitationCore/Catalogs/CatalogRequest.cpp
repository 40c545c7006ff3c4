/*
 * Builds the plain GET that catalog clients send, and turns a 404 reply into an absent body so
 * that a lookup can tell a missing record from a real failure.
 */
#include "Catalogs/CatalogRequest.h"

#include "Platform/AcademicClientError.h"

#include <utility>

namespace quillbrae::CatalogRequest {

HTTPRequest get(std::string url, const CatalogContact& contact)
{
    HTTPRequest request(std::move(url));
    request.timeout = std::chrono::seconds(60);
    request.setHeader("User-Agent", contact.userAgent());
    return request;
}

std::optional<std::string> bodyUnlessNotFound(const HTTPFetching& fetcher, const HTTPRequest& request,
                                              std::stop_token stopToken)
{
    try {
        return fetcher.data(request, std::move(stopToken));
    } catch (const AcademicClientError& error) {
        // Only an HTTP 404 is absorbed. Any other status, and any other exception type, is
        // rethrown unchanged by the bare throw.
        if (error == AcademicClientError::httpStatus(404))
            return std::nullopt;
        throw;
    }
}

} // namespace quillbrae::CatalogRequest
