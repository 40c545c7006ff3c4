#pragma once

#include "Catalogs/CrossrefWork.h"
#include "Citation/Citation.h"
#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Looks works up in the Crossref REST API, by DOI or by a bibliographic search, and maps them to
// citations. Keeps no state and retries nothing; failures of the fetcher and of reading the reply
// (JSONReadError) reach the caller unchanged.
class CrossrefClient {
public:
    static constexpr std::string_view defaultBaseAddress = "https://api.crossref.org";

    explicit CrossrefClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                            std::string baseAddress = std::string(defaultBaseAddress));

    // The work with this DOI, used as given; absent when Crossref answers 404 or no URL can be
    // made of it.
    std::optional<Citation> fetch(std::string_view doi, std::stop_token stopToken) const;

    // Every work of a bibliographic search, in the reply's order; `rows` is sent as given.
    std::vector<Citation> search(std::string_view query, std::int64_t rows, std::stop_token stopToken) const;

    static Citation citation(const CrossrefWork& work);
    static std::string citationType(const std::optional<std::string>& type);
    // The abstract without its markup tags, trimmed; entities stay as they are.
    static std::string plainAbstract(std::string_view abstract);

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
