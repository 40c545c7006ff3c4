/*
 * Maps each error kind to a fixed identifier string for what(), with no wording of its own. The
 * return after the switch covers any value of kind_ outside the four named kinds.
 */
#include "Analysis/TalvikContractError.h"

namespace quillbrae {

const char* TalvikContractError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupportedVersion:
        return "TalvikContractError.unsupportedVersion";
    case Kind::invalidKind:
        return "TalvikContractError.invalidKind";
    case Kind::nonFiniteNumber:
        return "TalvikContractError.nonFiniteNumber";
    case Kind::malformed:
        return "TalvikContractError.malformed";
    }
    return "TalvikContractError";
}

} // namespace quillbrae
