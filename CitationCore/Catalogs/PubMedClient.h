#pragma once

#include "Catalogs/PubMedArticle.h"
#include "Citation/Citation.h"
#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Looks one PMID up in NCBI's E-utilities summary service and maps the record to a journal
// article. Keeps no state and retries nothing; failures of the fetcher (404 included) and of
// reading the reply (JSONReadError) reach the caller unchanged, while a missing or malformed
// record is simply no record.
class PubMedClient {
public:
    static constexpr std::string_view defaultBaseAddress = "https://eutils.ncbi.nlm.nih.gov";

    explicit PubMedClient(std::shared_ptr<const HTTPFetching> fetcher, CatalogContact contact = {},
                          std::string baseAddress = std::string(defaultBaseAddress));

    // The record under the PMID as given (not trimmed or checked); absent when the reply has no
    // readable record under it or no URL can be made.
    std::optional<Citation> fetch(std::string_view pmid, std::stop_token stopToken) const;

    static Citation citation(const PubMedArticle& article);
    // PubMed writes "Family Initials", with a suffix at the end: "Smith JA Jr".
    static CitationAuthor author(std::string_view name);

private:
    std::shared_ptr<const HTTPFetching> fetcher_;
    CatalogContact contact_;
    std::string baseAddress_;
};

} // namespace quillbrae
