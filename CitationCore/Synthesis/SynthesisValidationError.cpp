/*
 * Builds the one validation error that carries data, the cited evidence id, and names each kind
 * for what().
 */
#include "Synthesis/SynthesisValidationError.h"

#include <utility>

namespace quillbrae {

SynthesisValidationError SynthesisValidationError::unknownEvidenceID(std::string evidenceID)
{
    // The constructor is private and leaves evidenceID_ empty, so this factory is the only way an
    // error gets an id, which then takes part in equality.
    SynthesisValidationError error(Kind::unknownEvidenceID);
    error.evidenceID_ = std::move(evidenceID);
    return error;
}

const char* SynthesisValidationError::what() const noexcept
{
    switch (kind_) {
    case Kind::invalidContract:
        return "SynthesisValidationError.invalidContract";
    case Kind::emptyQuestion:
        return "SynthesisValidationError.emptyQuestion";
    case Kind::noEvidence:
        return "SynthesisValidationError.noEvidence";
    case Kind::duplicateEvidenceID:
        return "SynthesisValidationError.duplicateEvidenceID";
    case Kind::invalidEvidence:
        return "SynthesisValidationError.invalidEvidence";
    case Kind::uncitedClaim:
        return "SynthesisValidationError.uncitedClaim";
    case Kind::scopeMismatch:
        return "SynthesisValidationError.scopeMismatch";
    case Kind::invalidResult:
        return "SynthesisValidationError.invalidResult";
    case Kind::unknownEvidenceID:
        return "SynthesisValidationError.unknownEvidenceID";
    }
    // Reached only for a value outside the enumerators.
    return "SynthesisValidationError";
}

} // namespace quillbrae
