#pragma once

// Readable test failures for extraction evidence: GoogleTest finds these printers by argument-
// dependent lookup. Header only; include it from tests that link CitationCore.

#include "Citation/ExtractedMetadata.h"

#include <ostream>

namespace quillbrae {

inline void PrintTo(const ExtractionEvidence& evidence, std::ostream* stream)
{
    *stream << "{" << rawValue(evidence.field()) << ", \"" << evidence.value() << "\", " << rawValue(evidence.source())
            << ", " << (evidence.detail() ? "\"" + *evidence.detail() + "\"" : std::string{"no detail"}) << ", "
            << evidence.confidence() << "}";
}

inline void PrintTo(const ExtractedMetadata& metadata, std::ostream* stream)
{
    *stream << "{evidence [";
    for (const ExtractionEvidence& evidence : metadata.evidence) {
        PrintTo(evidence, stream);
        *stream << " ";
    }
    *stream << "], full text " << (metadata.fullText ? "\"" + *metadata.fullText + "\"" : std::string{"absent"}) << "}";
}

} // namespace quillbrae
