#include "Citation/ParsedIdentifiers.h"

namespace quillbrae {

bool operator==(const ParsedIdentifiers& lhs, const ParsedIdentifiers& rhs)
{
    return lhs.doi == rhs.doi && lhs.arxiv == rhs.arxiv && lhs.pmid == rhs.pmid && lhs.isbn == rhs.isbn
        && lhs.orcid == rhs.orcid;
}

} // namespace quillbrae
