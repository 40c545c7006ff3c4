#pragma once

#include "Citation/ExtractionEvidence.h"
#include "Citation/ParsedIdentifiers.h"

#include <string_view>
#include <vector>

namespace quillbrae {

// Finds a DOI, an arXiv identifier, a PMID, an ISBN and an ORCID iD in free text.
namespace IdentifierParser {

// Never fails; an identifier not found (or whose search ran out of time) is absent.
ParsedIdentifiers parse(std::string_view text);

// One claim per identifier found, in the order DOI, arXiv, PMID, ISBN, ORCID: source
// identifierParse, no detail, confidence 1.
std::vector<ExtractionEvidence> evidence(std::string_view text);

// Thirteen decimal digits whose sum weighted 1, 3, 1, 3, ... is divisible by 10.
bool isValidISBN13(std::string_view text);
// Ten characters, decimal digits but for a last upper-case "X" worth 10, whose sum weighted
// 10, 9, ..., 1 is divisible by 11.
bool isValidISBN10(std::string_view text);
// ISO 7064 MOD 11-2 over the sixteen characters left after removing hyphens.
bool isValidORCID(std::string_view text);

} // namespace IdentifierParser

} // namespace quillbrae
