#pragma once

#include "Catalogs/ArxivEntry.h"
#include "Citation/Citation.h"
#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Looks one arXiv identifier up in the arXiv API and maps the entry of its Atom feed to a
// citation. Keeps no state and retries nothing; failures of the fetcher reach the caller
// unchanged, while a reply that is not a readable feed entry is simply no record.
class ArxivClient {
public:
    static constexpr std::string_view defaultBaseAddress = "https://export.arxiv.org";

    explicit ArxivClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                         std::string baseAddress = std::string(defaultBaseAddress));

    // The entry for the identifier as given (no prefix removed, no version added or dropped);
    // absent when arXiv has no such entry, answers with its error entry or an unreadable feed, or
    // no URL can be made of it.
    std::optional<Citation> fetch(std::string_view arxivId, std::stop_token stopToken) const;

    static Citation citation(const ArxivEntry& entry);

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
