#pragma once

#include "Catalogs/CatalogCandidate.h"
#include "Catalogs/ReconciledCitation.h"
#include "Citation/Citation.h"

#include <vector>

namespace quillbrae {

// Decides whether a catalog record describes the same work as an extracted citation, and merges
// the two when one does. Candidates are walked in the caller's order of preference and the first
// that matches wins; none matching leaves the extracted citation for review.
namespace Reconciler {

// Titles at least this alike (TextSimilarity::titleSimilarity) may describe the same work.
inline constexpr double minimumTitleSimilarity = 0.6;

// Matching DOIs (letter case aside) decide alone; otherwise alike titles together with a shared
// family name or the same year. The result carries no source.
ReconciledCitation reconcile(const Citation& extracted, const std::vector<Citation>& candidates);

// As above, except that a candidate fetched by one of the document's own identifiers matches
// without these tests, unless both titles hold words and are less alike than the threshold: a
// DOI read from a document may belong to a work it cites, and that record must not be taken as
// the document's. Even then it matches when its first author's family name and its year both
// agree with the extracted citation's, since a document's own title is often junk (a file name
// its PDF carries as its title). The result carries the matching candidate's source.
ReconciledCitation reconcile(const Citation& extracted, const std::vector<CatalogCandidate>& sourcedCandidates);

// Whether the lists share a family name, compared with case, diacritics, spaces and punctuation
// ignored ("O'Brien" and "obrien", "van der Berg" and "Vanderberg"). Given names do not count.
bool authorsOverlap(const std::vector<CitationAuthor>& lhs, const std::vector<CitationAuthor>& rhs);

// The candidate's value wherever it has one, field by field (a list of authors as a whole, type
// "document" counting as none), with the citation key derived afresh.
Citation merged(const Citation& extracted, const Citation& candidate);

} // namespace Reconciler

} // namespace quillbrae
