#pragma once

#include "Providers/LLMExtractionInput.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace quillbrae::DirectLLMPrompt {

// The one user message every provider receives for a document; there is no system prompt.
std::string userMessage(const LLMExtractionInput& input);

// The citation schema every provider is asked to answer in: every key required, only title,
// year, DOI and venue nullable.
nlohmann::ordered_json jsonSchema();

// The schema in words, for servers that accept no schema.
inline constexpr std::string_view schemaInstructions =
    "The JSON object must have exactly these fields: \"title\" (string or null), \"authors\" (array of strings), "
    "\"year\" (integer or null), \"doi\" (string or null), \"venue\" (string or null), \"confidence\" (number, "
    "0 to 1), \"needs_review\" (boolean). No other fields.";

} // namespace quillbrae::DirectLLMPrompt
