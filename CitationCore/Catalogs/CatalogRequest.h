#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPRequest.h"

#include <string>

namespace quillbrae::CatalogRequest {

// A catalog request: GET with no body, a 60-second time-out and exactly one header, the catalog
// User-Agent.
HTTPRequest get(std::string url, const CatalogContact& contact);

} // namespace quillbrae::CatalogRequest
