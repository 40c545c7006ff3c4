#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbrae {

class JSONReader;

// The JSON object a model is asked to return for a document. Every key may be missing or null;
// a value of the wrong type fails the whole read.
struct DirectLLMCitationPayload {
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> authors;
    std::optional<std::int64_t> year;
    std::optional<std::string> doi;
    std::optional<std::string> venue;
    std::optional<double> confidence;
    std::optional<bool> needsReview; // "needs_review"

    static DirectLLMCitationPayload fromJSON(const JSONReader& reader);
};

} // namespace quillbrae
