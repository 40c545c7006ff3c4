#include "Providers/CorvaneIdentifiers.h"

#include "Citation/EquivalentOptionalText.h"

namespace quillbrae {

bool operator==(const CorvaneIdentifiers& lhs, const CorvaneIdentifiers& rhs)
{
    return equivalentOptionalText(lhs.doi, rhs.doi) && equivalentOptionalText(lhs.arxivId, rhs.arxivId)
        && equivalentOptionalText(lhs.isbn, rhs.isbn) && equivalentOptionalText(lhs.pmid, rhs.pmid);
}

} // namespace quillbrae
