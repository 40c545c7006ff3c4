#pragma once

// The evidence every extractor gives for an identifier it parsed from a document's text. Header only;
// include it from tests that link CitationCore.

#include "Citation/ExtractedMetadata.h"

#include <string>

namespace quillbrae::testing {

inline ExtractionEvidence identifierEvidence(CitationField field, std::string value)
{
    return {field, std::move(value), EvidenceSource::identifierParse, std::nullopt, 1.0};
}

} // namespace quillbrae::testing
