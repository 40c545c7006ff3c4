#pragma once

#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"
#include "Providers/CorvaneRequest.h"
#include "Providers/CorvaneResponse.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Sends one batch of documents to the maker's hosted Corvane gateway and returns its answer as
// read, without checking it against the request. Keeps no state and retries nothing.
class CorvaneClient {
public:
    // The gateway's host is configuration; this placeholder stands until the maker's is set.
    static constexpr std::string_view defaultEndpoint = "https://gateway.quillbrae.example/v1/citations/extract";
    static constexpr std::string_view defaultModel = "grok-4.3";
    // Callers split their documents into requests of at most this many; the client sends what it
    // is given.
    static constexpr std::size_t maxDocumentsPerRequest = 25;

    CorvaneClient(std::shared_ptr<const HTTPFetching> fetcher, std::string endpoint, CatalogContact contact = {});

    // POSTs the request as JSON with the gateway key ("X-API-Key") when one is given and not empty,
    // else the device identifier ("X-Device-Id") when one is given and not empty, else neither.
    // A request with a key goes only over https or to a loopback host, and never follows a
    // redirect. Failures of the fetcher and of encoding reach the caller unchanged; an answer that
    // does not read as a CorvaneResponse fails with AcademicClientError::parseFailed.
    CorvaneResponse extract(const CorvaneRequest& request, const std::optional<std::string>& apiKey,
                            const std::optional<std::string>& deviceID, std::stop_token stopToken) const;

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    std::string endpoint_;
    CatalogContact contact_;
};

} // namespace quillbrae
