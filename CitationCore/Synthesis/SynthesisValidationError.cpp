#include "Synthesis/SynthesisValidationError.h"

#include <utility>

namespace quillbrae {

SynthesisValidationError SynthesisValidationError::unknownEvidenceID(std::string evidenceID)
{
    SynthesisValidationError error(Kind::unknownEvidenceID);
    error.evidenceID_ = std::move(evidenceID);
    return error;
}

const char* SynthesisValidationError::what() const noexcept
{
    switch (kind_) {
    case Kind::invalidContract:
        return "invalid contract version";
    case Kind::emptyQuestion:
        return "empty question";
    case Kind::noEvidence:
        return "no evidence";
    case Kind::duplicateEvidenceID:
        return "duplicate evidence id";
    case Kind::invalidEvidence:
        return "invalid evidence";
    case Kind::uncitedClaim:
        return "uncited claim";
    case Kind::scopeMismatch:
        return "scope mismatch";
    case Kind::invalidResult:
        return "invalid result";
    case Kind::unknownEvidenceID:
        return "unknown evidence id";
    }
    return "synthesis validation error";
}

} // namespace quillbrae
