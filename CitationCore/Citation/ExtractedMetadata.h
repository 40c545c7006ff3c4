#pragma once

#include "Citation/ExtractionEvidence.h"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillbrae {

class JSONReader;

// What extracting one document found: every claim in the order the extractor made it, and the
// text it read, where it reads text. Nothing is decided while extracting; `best` decides later.
struct ExtractedMetadata {
    std::vector<ExtractionEvidence> evidence;
    std::optional<std::string> fullText;

    // Every claimed value of `field` in evidence order, empty values and repeats included.
    std::vector<std::string> values(CitationField field) const;

    // The non-empty value of `field` with the highest confidence; among equal confidences the
    // earliest claim wins, so the order in which an extractor appends is part of its behaviour.
    std::optional<std::string> best(CitationField field) const;

    // This evidence followed by `other`'s, nothing removed; this full text unless it is absent or
    // empty, else `other`'s as it stands.
    ExtractedMetadata merging(const ExtractedMetadata& other) const;

    // "evidence" is required, "fullText" may be missing or null.
    static ExtractedMetadata fromJSON(const JSONReader& reader);

    friend bool operator==(const ExtractedMetadata& lhs, const ExtractedMetadata& rhs);
};

// An absent full text is left out.
void to_json(nlohmann::ordered_json& json, const ExtractedMetadata& metadata);

} // namespace quillbrae
