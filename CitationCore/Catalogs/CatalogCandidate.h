#pragma once

#include "Citation/Citation.h"

#include <string>

namespace quillbrae {

// One catalog record offered to the reconciler, with the label of the catalog that produced it.
struct CatalogCandidate {
    Citation citation;
    std::string source; // "crossref", "arxiv", "pubmed", "openlibrary", "semantic-scholar"
    // Fetched by one of the document's own identifiers, so taken as the same work unless its title
    // plainly disagrees.
    bool identifierMatched = false;

    // Citations by their own equality, texts by canonical equivalence.
    friend bool operator==(const CatalogCandidate& lhs, const CatalogCandidate& rhs);
};

} // namespace quillbrae
