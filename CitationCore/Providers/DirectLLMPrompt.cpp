/*
 * Builds what is sent to a model directly: a user message and the JSON schema its reply must
 * follow. The message opens with fixed instructions, then the filename and content type, then only
 * the known non-blank facts, then each excerpt under its kind. The schema forbids other keys and
 * requires all seven.
 */
#include "Providers/DirectLLMPrompt.h"

#include "Platform/Text.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace quillbrae::DirectLLMPrompt {
namespace {

// The line break is written before each line, so the message neither starts nor ends with one.
void appendLine(std::string& message, std::string_view line)
{
    message += '\n';
    message += line;
}

// An absent value or one that trims to nothing adds no line, so an author of "  " is not
// mentioned. Values are written trimmed.
void appendLabelledValue(std::string& message, std::string_view label, const std::optional<std::string>& value)
{
    if (!value)
        return;
    const std::string trimmed = trimmedWhitespaceAndNewlines(*value);
    if (!trimmed.empty())
        appendLine(message, std::string(label) + trimmed);
}

// Allows either the given type or null, for example {"type":["string","null"]}.
nlohmann::ordered_json nullable(std::string_view type)
{
    return {{"type", {type, "null"}}};
}

} // namespace

std::string userMessage(const LLMExtractionInput& input)
{
    std::string message = "Identify the bibliographic citation for the document described below.";
    appendLine(message, "Respond with a single JSON object and nothing else.");
    appendLine(message, "Use null for any field you cannot determine. Confidence is 0 to 1.");
    appendLine(message, "Set \"needs_review\" to true unless the identification is certain.");
    // An empty line separates the instructions from the document's facts. Each excerpt is set off
    // the same way.
    appendLine(message, "");
    appendLine(message, "Filename: " + input.filename);
    appendLine(message, "Content type: " + input.contentType);
    appendLabelledValue(message, "Embedded title: ", input.embeddedTitle);
    appendLabelledValue(message, "Embedded author: ", input.embeddedAuthor);
    appendLabelledValue(message, "DOI: ", input.identifiers.doi);
    appendLabelledValue(message, "arXiv ID: ", input.identifiers.arxivId);
    appendLabelledValue(message, "ISBN: ", input.identifiers.isbn);
    appendLabelledValue(message, "PubMed ID: ", input.identifiers.pmid);
    for (const auto& excerpt : input.excerpts) {
        appendLine(message, "");
        appendLine(message, "Excerpt (" + excerpt.kind + "):");
        // Excerpt text is written as given. The excerpt cutter has already trimmed the document's
        // text.
        appendLine(message, excerpt.text);
    }
    return message;
}

nlohmann::ordered_json jsonSchema()
{
    // Confidence and needs_review must be typed values and may not be null. Authors must be a list
    // of strings and may not be null.
    nlohmann::ordered_json properties = {
        {"title", nullable("string")},           {"authors", {{"type", "array"}, {"items", {{"type", "string"}}}}},
        {"year", nullable("integer")},           {"doi", nullable("string")},
        {"venue", nullable("string")},           {"confidence", {{"type", "number"}}},
        {"needs_review", {{"type", "boolean"}}},
    };
    // Every key is required and no others are allowed. The payload reader still accepts missing
    // keys.
    return {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"title", "authors", "year", "doi", "venue", "confidence", "needs_review"}},
        {"properties", std::move(properties)},
    };
}

} // namespace quillbrae::DirectLLMPrompt
