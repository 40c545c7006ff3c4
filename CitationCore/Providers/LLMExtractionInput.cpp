/*
 * Builds an extraction input from a document's raw text, cutting excerpts with
 * CorvaneExcerptBuilder. Equality compares the text fields by canonical equivalence.
 */
#include "Providers/LLMExtractionInput.h"

#include "Platform/Text.h"
#include "Providers/CorvaneExcerptBuilder.h"

#include <utility>

namespace quillbrae {

LLMExtractionInput LLMExtractionInput::fromText(std::string documentId, std::string filename, std::string contentType,
                                                std::optional<std::string> embeddedTitle,
                                                std::optional<std::string> embeddedAuthor,
                                                CorvaneIdentifiers identifiers, const std::optional<std::string>& text)
{
    // Every field is moved in unchanged; only the excerpts are derived from the text.
    return LLMExtractionInput{std::move(documentId),
                              std::move(filename),
                              std::move(contentType),
                              std::move(embeddedTitle),
                              std::move(embeddedAuthor),
                              std::move(identifiers),
                              CorvaneExcerptBuilder::excerpts(text)};
}

bool operator==(const LLMExtractionInput& lhs, const LLMExtractionInput& rhs)
{
    // The embedded title and author match when both are absent or both are canonically equivalent.
    // Identifiers and excerpts use their own equality.
    return canonicallyEquivalent(lhs.documentId, rhs.documentId) && canonicallyEquivalent(lhs.filename, rhs.filename)
        && canonicallyEquivalent(lhs.contentType, rhs.contentType)
        && bothAbsentOrCanonicallyEquivalent(lhs.embeddedTitle, rhs.embeddedTitle)
        && bothAbsentOrCanonicallyEquivalent(lhs.embeddedAuthor, rhs.embeddedAuthor)
        && lhs.identifiers == rhs.identifiers && lhs.excerpts == rhs.excerpts;
}

} // namespace quillbrae
