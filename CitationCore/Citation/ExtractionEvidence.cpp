/*
 * Builds, reads, compares and writes one extractor claim, in the fixed order field, value, source,
 * detail, confidence.
 */
#include "Citation/ExtractionEvidence.h"

#include "Platform/JSONReader.h"
#include "Platform/JSONWriter.h"
#include "Platform/Text.h"

namespace quillbrae {

ExtractionEvidence::ExtractionEvidence(CitationField field, std::string value, EvidenceSource source,
                                       std::optional<std::string> detail, double confidence)
    : field_(field), value_(std::move(value)), source_(source), detail_(std::move(detail)), confidence_(confidence)
{
}

ExtractionEvidence ExtractionEvidence::fromJSON(const JSONReader& reader)
{
    // Arguments follow the constructor's order; field and source are read as raw names and turned
    // into their enumerations.
    return {requiredRawValue<CitationField>(reader, "field"), reader.required<std::string>("value"),
            requiredRawValue<EvidenceSource>(reader, "source"), reader.optional<std::string>("detail"),
            reader.required<double>("confidence")};
}

bool operator==(const ExtractionEvidence& lhs, const ExtractionEvidence& rhs)
{
    // Value and detail compare as canonically equivalent text, while confidence compares as an
    // exact double, so any difference in confidence, however small, makes two claims unequal.
    return lhs.field_ == rhs.field_ && canonicallyEquivalent(lhs.value_, rhs.value_) && lhs.source_ == rhs.source_
        && bothAbsentOrCanonicallyEquivalent(lhs.detail_, rhs.detail_) && lhs.confidence_ == rhs.confidence_;
}

void to_json(nlohmann::ordered_json& json, const ExtractionEvidence& evidence)
{
    json = nlohmann::ordered_json::object();
    json["field"] = rawValue(evidence.field());
    json["value"] = evidence.value();
    json["source"] = rawValue(evidence.source());
    // Only a present detail is written, so a claim read back with the key missing has an absent
    // detail again and compares equal.
    setIfPresent(json, "detail", evidence.detail());
    json["confidence"] = evidence.confidence();
}

} // namespace quillbrae
