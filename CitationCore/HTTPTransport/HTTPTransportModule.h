#pragma once

#include "Platform/HTTPTransportLibrary.h"

namespace quillbrae {

// The HTTP transport as the module links it: URLs read by libcurl (CurlURL.cpp) and exchanges run by
// it (CurlExchange.cpp).
class HTTPTransportModule final : public HTTPTransportLibrary {
public:
    HTTPTransportModule();

    std::optional<HTTPURL> parseURL(std::string_view text) const override;
    std::optional<std::string> replacingURLPath(std::string_view text, std::string_view encodedPath) const override;
    HTTPTransferOutcome exchange(const HTTPTransfer& transfer, std::stop_token stopToken,
                                 const BodyReceiver& receive) const override;
    std::string transportCodeDescription(int transportCode) const override;

private:
    // Of libcurl's global set-up, which every exchange needs.
    int initialisation_;
};

} // namespace quillbrae
