#pragma once

#include "Providers/CorvaneExcerpt.h"
#include "Providers/CorvaneIdentifiers.h"

#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

// What a model provider is told about one document.
struct LLMExtractionInput {
    std::string documentId; // the caller's identifier, copied into the result
    std::string filename;
    std::string contentType;
    std::optional<std::string> embeddedTitle;
    std::optional<std::string> embeddedAuthor;
    CorvaneIdentifiers identifiers;
    std::vector<CorvaneExcerpt> excerpts;

    // An input whose excerpts are cut from the document's text with the default head and tail
    // lengths (CorvaneExcerptBuilder).
    static LLMExtractionInput fromText(std::string documentId, std::string filename, std::string contentType,
                                       std::optional<std::string> embeddedTitle,
                                       std::optional<std::string> embeddedAuthor, CorvaneIdentifiers identifiers,
                                       const std::optional<std::string>& text);

    // Texts compare by canonical equivalence, excerpts position by position.
    friend bool operator==(const LLMExtractionInput& lhs, const LLMExtractionInput& rhs);
};

} // namespace quillbrae
