#pragma once

#include "Inventory/BibliographicGroup.h"
#include "Inventory/BibliographicItem.h"

#include <vector>

namespace quillbrae {

// Groups documents that cite the same work: the same DOI (letter case ignored), arXiv identifier
// or ISBN, or else the same first author's family name and year with titles at least 0.85 alike.
// Matches are transitive. An empty identifier, family name or title (one without words) matches
// nothing, so documents that lack one are never duplicates through it.
namespace BibliographicDuplicateGrouper {

// Only groups of two or more, in the order of their ids.
std::vector<BibliographicGroup> group(const std::vector<BibliographicItem>& items);

} // namespace BibliographicDuplicateGrouper

} // namespace quillbrae
