#pragma once

#include "Catalogs/SemanticScholarPaper.h"
#include "Citation/Citation.h"
#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Looks one paper up in the Semantic Scholar Graph API by DOI, arXiv identifier or PMID and maps
// it to a citation. Keeps no state and retries nothing; a 404 is no record, every other failure of
// the fetcher and of reading the reply (JSONReadError) reaches the caller unchanged.
class SemanticScholarClient {
public:
    static constexpr std::string_view defaultBaseAddress = "https://api.semanticscholar.org";
    static constexpr std::string_view fields =
        "title,authors,year,externalIds,venue,publicationTypes,publicationVenue,abstract,url";

    explicit SemanticScholarClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                                   std::string baseAddress = std::string(defaultBaseAddress));

    // The paper under the identifier as given (not trimmed, case-folded or checked) behind its
    // prefix: "DOI:", "ARXIV:" or "PMID:".
    std::optional<Citation> fetchByDOI(std::string_view doi, std::stop_token stopToken) const;
    std::optional<Citation> fetchByArxivId(std::string_view arxivId, std::stop_token stopToken) const;
    std::optional<Citation> fetchByPMID(std::string_view pmid, std::stop_token stopToken) const;

    // The paper under a prefixed identifier; absent on a 404 or when no URL can be made.
    std::optional<Citation> fetchPaper(std::string_view id, std::stop_token stopToken) const;

    static Citation citation(const SemanticScholarPaper& paper);
    static std::string citationType(const std::optional<std::vector<std::string>>& publicationTypes);
    // Semantic Scholar writes "Given Names Family".
    static CitationAuthor author(std::string_view name);

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
