#pragma once

#include "Citation/ExtractionEvidence.h"
#include "Citation/ParsedIdentifiers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Finds a DOI, an arXiv identifier, a PMID, an ISBN and an ORCID iD in free text.
namespace IdentifierParser {

// Never fails; an identifier not found (or whose search ran out of time) is absent. Each is the
// first in the text: the DOI in lower case, without the sentence punctuation after it and
// without a closing parenthesis or angle bracket it does not open itself (a legacy DOI such as
// "10.1002/(SICI)1097-4571(199806)49:8<693::AID-ASI4>3.0.CO;2-0" is kept whole); the PMID after
// a "PMID" or "PubMed ID" label.
ParsedIdentifiers parse(std::string_view text);

// One DOI of a text, as parse gives it, with where its match stands and whether a label ("DOI:",
// "doi ") or a link ("https://doi.org/") leads it on its line.
struct FoundDOI {
    std::string doi;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool labelled = false;

    friend bool operator==(const FoundDOI&, const FoundDOI&) = default;
};

// Every DOI in the text, in text order.
std::vector<FoundDOI> allDOIs(std::string_view text);

// One claim per identifier found, in the order DOI, arXiv, PMID, ISBN, ORCID: source
// identifierParse, no detail, confidence 1.
std::vector<ExtractionEvidence> evidence(std::string_view text);
std::vector<ExtractionEvidence> evidence(const ParsedIdentifiers& identifiers);

// Thirteen decimal digits whose sum weighted 1, 3, 1, 3, ... is divisible by 10.
bool isValidISBN13(std::string_view text);
// Ten characters, decimal digits but for a last upper-case "X" worth 10, whose sum weighted
// 10, 9, ..., 1 is divisible by 11.
bool isValidISBN10(std::string_view text);
// ISO 7064 MOD 11-2 over the sixteen characters left after removing hyphens.
bool isValidORCID(std::string_view text);

} // namespace IdentifierParser

} // namespace quillbrae
