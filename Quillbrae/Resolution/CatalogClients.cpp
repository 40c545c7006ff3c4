#include "Resolution/CatalogClients.h"

#include "Platform/URLSessionFetcher.h"

namespace quillbrae {

CatalogClients CatalogClients::standard()
{
    return {.fetcher = std::make_shared<URLSessionFetcher>()};
}

EnrichmentService CatalogClients::enrichmentService(std::shared_ptr<const HTTPFetching> through) const
{
    return EnrichmentService(CrossrefClient(through, contact, crossrefAddress),
                             ArxivClient(through, contact, arxivAddress), PubMedClient(through, contact, pubmedAddress),
                             OpenLibraryClient(through, contact, openLibraryAddress),
                             SemanticScholarClient(through, contact, semanticScholarAddress));
}

CrossrefClient CatalogClients::crossref() const
{
    return crossref(fetcher);
}

CrossrefClient CatalogClients::crossref(std::shared_ptr<const HTTPFetching> through) const
{
    return CrossrefClient(std::move(through), contact, crossrefAddress);
}

} // namespace quillbrae
