/*
 * Runs the identifier lookups of one enrichment in a fixed order, collects each record found as an
 * identifier-matched candidate, and hands the whole list to the Reconciler at once. Every catalog
 * call goes through lookUp, which turns catalog failures into absence but lets cancellation
 * escape. Only when reconciliation names no matched source is Semantic Scholar tried: each of its
 * records is reconciled alone, and the first that matches is kept. The result is then reconciled
 * again from that single candidate.
 */
#include "Catalogs/EnrichmentService.h"

#include "Catalogs/Reconciler.h"
#include "Platform/AcademicClientError.h"
#include "Platform/Cancellation.h"
#include "Platform/HTTPTransportError.h"
#include "Platform/JSONReadError.h"

#include <utility>
#include <vector>

namespace quillbrae {
namespace {

// One catalog lookup of an enrichment call. A catalog that fails (an HTTP status, a failed
// exchange, a reply that does not read) is dropped: the caller cannot tell it from one that had
// no record, so an outage never fails the call. Cancellation passes through, and is checked
// before the lookup and again after a dropped failure.
template <typename Lookup>
std::optional<Citation> lookUp(const std::stop_token& stopToken, Lookup lookup)
{
    // Checked first, so a call that is already cancelled sends no request.
    throwIfCancelled(stopToken);
    try {
        return lookup();
    } catch (const AcademicClientError&) {
    } catch (const HTTPTransportError&) {
    } catch (const JSONReadError&) {
    }
    // A failure swallowed while the token is stopped ends as cancellation instead of absence.
    // Exceptions of any type other than the three caught above propagate unchanged.
    throwIfCancelled(stopToken);
    return std::nullopt;
}

CatalogCandidate identifierMatched(Citation citation, std::string_view source)
{
    // Each candidate built here is marked as identifier-matched, whichever catalog it came from.
    return {.citation = std::move(citation), .source = std::string(source), .identifierMatched = true};
}

} // namespace

EnrichmentService::EnrichmentService(CrossrefClient crossref, ArxivClient arxiv, PubMedClient pubmed,
                                     OpenLibraryClient openLibrary,
                                     std::optional<SemanticScholarClient> semanticScholar)
    : crossref_(std::move(crossref)), arxiv_(std::move(arxiv)), pubmed_(std::move(pubmed)),
      openLibrary_(std::move(openLibrary)), semanticScholar_(std::move(semanticScholar))
{
}

ReconciledCitation EnrichmentService::enrich(const Citation& extracted, const std::optional<std::string>& doi,
                                             const std::optional<std::string>& arxivId,
                                             const std::optional<std::string>& pmid,
                                             const std::optional<std::string>& isbn, std::stop_token stopToken) const
{
    std::vector<CatalogCandidate> candidates;
    // gather skips absent identifiers and keeps candidates in call order, which fixes the order
    // the Reconciler sees.
    const auto gather = [&](const std::optional<std::string>& identifier, std::string_view source, auto fetch) {
        if (!identifier)
            return;
        if (auto citation = lookUp(stopToken, [&] { return fetch(*identifier); }))
            candidates.push_back(identifierMatched(std::move(*citation), source));
    };
    gather(doi, crossrefSource, [&](const std::string& id) { return crossref_.fetch(id, stopToken); });
    gather(arxivId, arxivSource, [&](const std::string& id) { return arxiv_.fetch(id, stopToken); });
    gather(pmid, pubmedSource, [&](const std::string& id) { return pubmed_.fetch(id, stopToken); });
    gather(isbn, openLibrarySource, [&](const std::string& id) { return openLibrary_.fetch(id, stopToken); });

    // All identifier candidates are reconciled together, in a single call.
    ReconciledCitation reconciled = Reconciler::reconcile(extracted, candidates);
    if (reconciled.matchedSource)
        return reconciled;
    // The fallback runs only when the first reconciliation named no source. When the fallback
    // finds nothing, the first result is returned as it is.
    if (auto fallback = semanticScholarCandidate(extracted, doi, arxivId, pmid, stopToken))
        return Reconciler::reconcile(extracted, std::vector<CatalogCandidate>{std::move(*fallback)});
    return reconciled;
}

std::optional<CatalogCandidate> EnrichmentService::semanticScholarCandidate(const Citation& extracted,
                                                                            const std::optional<std::string>& doi,
                                                                            const std::optional<std::string>& arxivId,
                                                                            const std::optional<std::string>& pmid,
                                                                            std::stop_token stopToken) const
{
    if (!semanticScholar_)
        return std::nullopt;
    const SemanticScholarClient& client = *semanticScholar_;
    using Fetch = std::optional<Citation> (SemanticScholarClient::*)(std::string_view, std::stop_token) const;
    struct IdentifierLookup {
        // Held by reference; this is valid because lookups lives only within this call, while the
        // arguments outlive it.
        const std::optional<std::string>& identifier;
        Fetch fetch;
    };
    const IdentifierLookup lookups[] = {
        {doi, &SemanticScholarClient::fetchByDOI},
        {arxivId, &SemanticScholarClient::fetchByArxivId},
        {pmid, &SemanticScholarClient::fetchByPMID},
    };
    for (const auto& lookup : lookups) {
        if (!lookup.identifier)
            continue;
        // Failures are swallowed per identifier, so a failing DOI lookup still lets the arXiv and
        // PMID lookups be tried.
        auto citation = lookUp(stopToken, [&] { return (client.*lookup.fetch)(*lookup.identifier, stopToken); });
        if (!citation)
            continue;
        CatalogCandidate candidate = identifierMatched(std::move(*citation), semanticScholarSource);
        // Each record is tested alone against the extracted citation. The candidate is copied into
        // the vector, so it can still be returned.
        if (Reconciler::reconcile(extracted, std::vector<CatalogCandidate>{candidate}).matchedSource)
            return candidate;
    }
    return std::nullopt;
}

} // namespace quillbrae
