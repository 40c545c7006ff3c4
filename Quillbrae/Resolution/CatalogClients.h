#pragma once

#include "Catalogs/CrossrefClient.h"
#include "Catalogs/EnrichmentService.h"
#include "Platform/CatalogContact.h"
#include "Platform/HTTPFetching.h"

#include <memory>
#include <string>

namespace quillbrae {

// Where the catalog lookups go: the fetcher the clients send through, the contact they name in
// their User-Agent and each catalog's base address. The app sends to the public catalogs; tests
// point every address at a server of their own.
struct CatalogClients {
    std::shared_ptr<const HTTPFetching> fetcher;
    CatalogContact contact;
    std::string crossrefAddress = std::string(CrossrefClient::defaultBaseAddress);
    std::string arxivAddress = std::string(ArxivClient::defaultBaseAddress);
    std::string pubmedAddress = std::string(PubMedClient::defaultBaseAddress);
    std::string openLibraryAddress = std::string(OpenLibraryClient::defaultBaseAddress);
    std::string semanticScholarAddress = std::string(SemanticScholarClient::defaultBaseAddress);

    // The public catalogs over this computer's HTTP stack.
    static CatalogClients standard();

    // The five catalogs, Semantic Scholar included, sending through `through`.
    EnrichmentService enrichmentService(std::shared_ptr<const HTTPFetching> through) const;
    CrossrefClient crossref() const;
    CrossrefClient crossref(std::shared_ptr<const HTTPFetching> through) const;
};

} // namespace quillbrae
