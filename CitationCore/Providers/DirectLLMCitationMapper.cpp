/*
 * Turns a model's direct reply into an LLMExtractionResult. JSON text is decoded into a
 * DirectLLMCitationPayload, and the payload is then mapped. The confidence is checked for range,
 * and a citation is built only when the title is non-blank.
 */
#include "Providers/DirectLLMCitationMapper.h"

#include "Citation/AuthorParser.h"
#include "Platform/Text.h"
#include "Providers/ProviderReply.h"

#include <cmath>
#include <utility>

namespace quillbrae::DirectLLMCitationMapper {

LLMExtractionResult result(std::string_view jsonText, std::string documentId)
{
    return result(decodeProviderReply<DirectLLMCitationPayload>(jsonText), std::move(documentId));
}

LLMExtractionResult result(const DirectLLMCitationPayload& payload, std::string documentId)
{
    // The confidence is usable when absent, or when finite and within 0 and 1. For example, 1.2 or
    // NaN is dropped and needsReview is forced to true even if the model said false. An absent
    // confidence leaves needsReview as the model gave it.
    const bool confidenceUsable = !payload.confidence
        || (std::isfinite(*payload.confidence) && *payload.confidence >= 0 && *payload.confidence <= 1);
    return LLMExtractionResult{
        .documentId = std::move(documentId),
        .citation = citation(payload),
        .confidence = confidenceUsable ? payload.confidence : std::nullopt,
        .needsReview = confidenceUsable ? payload.needsReview : std::optional(true),
        .error = std::nullopt,
    };
}

std::optional<Citation> citation(const DirectLLMCitationPayload& payload)
{
    if (!payload.title)
        return std::nullopt;
    // Only the title is trimmed. A title of spaces and line breaks gives no citation, while the
    // venue is passed on untrimmed, even when empty.
    std::string title = trimmedWhitespaceAndNewlines(*payload.title);
    if (title.empty())
        return std::nullopt;
    std::vector<CitationAuthor> authors;
    // One entry may name several people, so "Doe, John & Roe, Richard" adds two authors in order.
    for (const auto& entry : payload.authors.value_or(std::vector<std::string>{})) {
        for (auto& author : AuthorParser::parse(entry))
            authors.push_back(std::move(author));
    }
    // The type is always "document", and the venue becomes the container title. The DOI is
    // lower-cased, so "10.1000/ABC.Def" becomes "10.1000/abc.def".
    return Citation("document", std::move(title), std::move(authors), payload.year,
                    payload.doi ? std::optional(lowercased(*payload.doi)) : std::nullopt, payload.venue);
}

} // namespace quillbrae::DirectLLMCitationMapper
