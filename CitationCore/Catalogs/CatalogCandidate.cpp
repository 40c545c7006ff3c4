/*
 * Equality for catalog candidates: the citation and the match flag must agree exactly, while the
 * source labels are compared loosely.
 */
#include "Catalogs/CatalogCandidate.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const CatalogCandidate& lhs, const CatalogCandidate& rhs)
{
    return lhs.citation == rhs.citation && canonicallyEquivalent(lhs.source, rhs.source)
        && lhs.identifierMatched == rhs.identifierMatched;
}

} // namespace quillbrae
