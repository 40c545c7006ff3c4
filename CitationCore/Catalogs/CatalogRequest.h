#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Platform/HTTPRequest.h"

#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae::CatalogRequest {

// A catalog request: GET with no body, a 60-second time-out and exactly one header, the catalog
// User-Agent.
HTTPRequest get(std::string url, const CatalogContact& contact);

// The body of the request, or absent when the catalog answers 404, its word for "no such record".
// Every other failure of the fetcher passes on.
std::optional<std::string> bodyUnlessNotFound(const HTTPFetching& fetcher, const HTTPRequest& request,
                                              std::stop_token stopToken);

} // namespace quillbrae::CatalogRequest
