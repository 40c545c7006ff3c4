#pragma once

#include "Citation/CitationField.h"
#include "Citation/EvidenceSource.h"

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quillbrae {

class JSONReader;

// One claim of a local extractor: that `field` has `value`, where it was read and how much it is
// trusted (0 to 1). Claims are fixed once made; a consumer weighs them afterwards.
class ExtractionEvidence {
public:
    ExtractionEvidence(CitationField field, std::string value, EvidenceSource source, std::optional<std::string> detail,
                       double confidence);

    CitationField field() const { return field_; }
    // As found; an author claim may name one person or several.
    const std::string& value() const { return value_; }
    EvidenceSource source() const { return source_; }
    // What was read: a meta element, attribute or property name, or a text feature.
    const std::optional<std::string>& detail() const { return detail_; }
    double confidence() const { return confidence_; }

    // "detail" may be missing or null; every other key is required, and a field or source that is
    // no raw value fails as an invalid value.
    static ExtractionEvidence fromJSON(const JSONReader& reader);

    friend bool operator==(const ExtractionEvidence& lhs, const ExtractionEvidence& rhs);

private:
    CitationField field_;
    std::string value_;
    EvidenceSource source_;
    std::optional<std::string> detail_;
    double confidence_;
};

// Field order; an absent detail is left out.
void to_json(nlohmann::ordered_json& json, const ExtractionEvidence& evidence);

} // namespace quillbrae
