#include "Citation/ExtractionEvidence.h"

#include "Platform/Text.h"

namespace quillbrae {

ExtractionEvidence::ExtractionEvidence(CitationField field, std::string value, EvidenceSource source,
                                       std::optional<std::string> detail, double confidence)
    : field_(field), value_(std::move(value)), source_(source), detail_(std::move(detail)), confidence_(confidence)
{
}

bool operator==(const ExtractionEvidence& lhs, const ExtractionEvidence& rhs)
{
    return lhs.field_ == rhs.field_ && canonicallyEquivalent(lhs.value_, rhs.value_) && lhs.source_ == rhs.source_
        && bothAbsentOrCanonicallyEquivalent(lhs.detail_, rhs.detail_) && lhs.confidence_ == rhs.confidence_;
}

} // namespace quillbrae
