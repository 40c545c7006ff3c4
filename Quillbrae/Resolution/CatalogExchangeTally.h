#pragma once

#include "Platform/HTTPFetching.h"

#include <atomic>
#include <memory>

namespace quillbrae {

// Passes each request on to another fetcher and counts how the exchanges ended, because the
// enrichment service treats a catalog it could not reach like one without a record: only this
// count tells a lookup whose every request failed from one the catalogs answered. A 404 is an
// answer (the catalogs' "no such record"); a transport failure or any other status is a failure.
// Whatever the fetcher gives or throws reaches the caller unchanged.
class CatalogExchangeTally final : public HTTPFetching {
public:
    explicit CatalogExchangeTally(std::shared_ptr<const HTTPFetching> fetcher);

    std::string data(const HTTPRequest& request, std::stop_token stopToken) const override;

    // At least one request went out and none of them was answered.
    bool everyRequestFailed() const;
    // Every request failed because no catalog's host could be resolved or reached: the network
    // itself is down, and another lookup would only fail the same way.
    bool neverReachedAHost() const;

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    mutable std::atomic<int> answered_ = 0;
    mutable std::atomic<int> failed_ = 0;
    mutable std::atomic<int> unreached_ = 0; // of the failed ones
};

} // namespace quillbrae
