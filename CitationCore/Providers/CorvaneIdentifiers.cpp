/*
 * Identifiers are equal only when all four fields are, each absent on both sides or canonically
 * equivalent.
 */
#include "Providers/CorvaneIdentifiers.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const CorvaneIdentifiers& lhs, const CorvaneIdentifiers& rhs)
{
    return bothAbsentOrCanonicallyEquivalent(lhs.doi, rhs.doi)
        && bothAbsentOrCanonicallyEquivalent(lhs.arxivId, rhs.arxivId)
        && bothAbsentOrCanonicallyEquivalent(lhs.isbn, rhs.isbn)
        && bothAbsentOrCanonicallyEquivalent(lhs.pmid, rhs.pmid);
}

} // namespace quillbrae
