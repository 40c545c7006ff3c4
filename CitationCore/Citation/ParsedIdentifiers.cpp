#include "Citation/ParsedIdentifiers.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const ParsedIdentifiers& lhs, const ParsedIdentifiers& rhs)
{
    return bothAbsentOrCanonicallyEquivalent(lhs.doi, rhs.doi)
        && bothAbsentOrCanonicallyEquivalent(lhs.arxiv, rhs.arxiv)
        && bothAbsentOrCanonicallyEquivalent(lhs.pmid, rhs.pmid)
        && bothAbsentOrCanonicallyEquivalent(lhs.isbn, rhs.isbn)
        && bothAbsentOrCanonicallyEquivalent(lhs.orcid, rhs.orcid);
}

} // namespace quillbrae
