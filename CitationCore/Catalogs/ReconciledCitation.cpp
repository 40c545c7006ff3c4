/*
 * Compares reconciliation outcomes field by field; two absent sources are equal, and present ones
 * need only be canonically equivalent rather than byte-equal.
 */
#include "Catalogs/ReconciledCitation.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const ReconciledCitation& lhs, const ReconciledCitation& rhs)
{
    return lhs.citation == rhs.citation && lhs.matchedSource == rhs.matchedSource && lhs.needsReview == rhs.needsReview
        && bothAbsentOrCanonicallyEquivalent(lhs.source, rhs.source);
}

} // namespace quillbrae
