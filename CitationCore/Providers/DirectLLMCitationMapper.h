#pragma once

#include "Citation/Citation.h"
#include "Providers/DirectLLMCitationPayload.h"
#include "Providers/LLMExtractionResult.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillbrae::DirectLLMCitationMapper {

// Reads a model's reply, which must be exactly one payload object (white space around it aside:
// no code fence, no prose). Throws AcademicClientError::parseFailed otherwise.
LLMExtractionResult result(std::string_view jsonText, std::string documentId);

// A confidence outside 0...1 (or not finite) is dropped and marks the result for review.
LLMExtractionResult result(const DirectLLMCitationPayload& payload, std::string documentId);

// Absent without a non-blank title. Author entries are split by AuthorParser; the DOI is
// lower-cased.
std::optional<Citation> citation(const DirectLLMCitationPayload& payload);

} // namespace quillbrae::DirectLLMCitationMapper
