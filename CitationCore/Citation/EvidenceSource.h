#pragma once

#include "Platform/RawValues.h"

namespace quillbrae {

// Where a claim came from. pdfText, ocr and filename are emitted by no extractor today (identifiers
// found in page or recognised text are reported as identifierParse), but stored evidence may carry
// them, so they stay in the coded vocabulary.
enum class EvidenceSource {
    pdfAttribute,
    pdfText,
    ocr,
    imageMetadata,
    htmlMeta,
    documentAttribute,
    plainText,
    identifierParse,
    filename,
};

template <>
struct RawValues<EvidenceSource> {
    static constexpr std::array<std::string_view, 9> names{"pdfAttribute",  "pdfText",         "ocr",
                                                           "imageMetadata", "htmlMeta",        "documentAttribute",
                                                           "plainText",     "identifierParse", "filename"};
};

} // namespace quillbrae
