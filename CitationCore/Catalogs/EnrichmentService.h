#pragma once

#include "Catalogs/ArxivClient.h"
#include "Catalogs/CatalogCandidate.h"
#include "Catalogs/CrossrefClient.h"
#include "Catalogs/OpenLibraryClient.h"
#include "Catalogs/PubMedClient.h"
#include "Catalogs/ReconciledCitation.h"
#include "Catalogs/SemanticScholarClient.h"
#include "Citation/Citation.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbrae {

// Confirms and completes one document's citation from the catalogs that own its identifiers, and
// falls back to Semantic Scholar when none of them has a record. The requests of one call go out
// strictly one after another. A catalog that fails counts as one without a record: only
// cancellation ends a call with an error (CancellationError).
class EnrichmentService {
public:
    static constexpr std::string_view crossrefSource = "crossref";
    static constexpr std::string_view arxivSource = "arxiv";
    static constexpr std::string_view pubmedSource = "pubmed";
    static constexpr std::string_view openLibrarySource = "openlibrary";
    static constexpr std::string_view semanticScholarSource = "semantic-scholar";

    // Without a Semantic Scholar client there is no fallback.
    EnrichmentService(CrossrefClient crossref, ArxivClient arxiv, PubMedClient pubmed, OpenLibraryClient openLibrary,
                      std::optional<SemanticScholarClient> semanticScholar);

    // Asks Crossref by DOI, arXiv by arXiv identifier, PubMed by PMID and Open Library by ISBN, in
    // that order and each only when its identifier is present (an empty text is looked up as it
    // is), and reconciles their records with the extracted citation; the earliest one that matches
    // wins, and a record of another work is passed over (Reconciler). Only when none of them gives
    // a matching record is Semantic Scholar asked: a record passed over counts as none.
    ReconciledCitation enrich(const Citation& extracted, const std::optional<std::string>& doi,
                              const std::optional<std::string>& arxivId, const std::optional<std::string>& pmid,
                              const std::optional<std::string>& isbn, std::stop_token stopToken) const;

    // Semantic Scholar's record by DOI, else by arXiv identifier, else by PMID; the ISBN is not a
    // key there. A record that does not match the extracted citation counts as none, and the next
    // identifier is tried. Absent without a Semantic Scholar client or when no lookup finds a
    // matching record.
    std::optional<CatalogCandidate> semanticScholarCandidate(const Citation& extracted,
                                                             const std::optional<std::string>& doi,
                                                             const std::optional<std::string>& arxivId,
                                                             const std::optional<std::string>& pmid,
                                                             std::stop_token stopToken) const;

private:
    CrossrefClient crossref_;
    ArxivClient arxiv_;
    PubMedClient pubmed_;
    OpenLibraryClient openLibrary_;
    std::optional<SemanticScholarClient> semanticScholar_;
};

} // namespace quillbrae
