#pragma once

#include "Citation/ParsedIdentifiers.h"

#include <string>
#include <vector>

namespace quillbrae {

// A document's own identifiers, told apart from those of the works it cites, in the text of its
// first pages (one text per page, in page order):
// - Nothing after a "References", "Bibliography" or "Literature Cited" heading counts, except a
//   labelled DOI in the running header or footer (the first or last lines) of two pages or more,
//   where journals print their own.
// - A DOI broken at a line end after "/", "-" or "." is joined with the rest of it on the next
//   line; after "." only when the next line goes on with a lower-case letter or a digit and is
//   no numbered item, since a sentence may end with a DOI.
// - The DOI is a labelled or linked one ("DOI:", "doi ", "https://doi.org/") of the first page,
//   else such a one of the running headers or footers, else the first one before the reference
//   list. The arXiv identifier, PMID, ISBN and ORCID iD are the first before it, as
//   IdentifierParser finds them.
namespace DocumentIdentifiers {

ParsedIdentifiers find(const std::vector<std::string>& pages);

} // namespace DocumentIdentifiers

} // namespace quillbrae
