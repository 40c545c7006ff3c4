#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillbrae::ProviderRequest {

// A model-provider request: a 60-second time-out, "Content-Type: application/json" and the
// User-Agent. The caller adds its key with setSecretHeader, so that the key never follows a
// redirect and goes only over https or to a loopback host.
HTTPRequest get(std::string url, const CatalogContact& contact);

// As get, with the method POST and the body written as compact JSON. Throws JSONWriteError when a
// text of the body is not UTF-8; nothing is sent then.
HTTPRequest post(std::string url, const nlohmann::ordered_json& body, const CatalogContact& contact);

} // namespace quillbrae::ProviderRequest
