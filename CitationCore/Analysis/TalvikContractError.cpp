#include "Analysis/TalvikContractError.h"

namespace quillbrae {

const char* TalvikContractError::what() const noexcept
{
    switch (kind_) {
    case Kind::unsupportedVersion:
        return "unsupported Talvik contract version";
    case Kind::invalidKind:
        return "invalid Talvik contract kind";
    case Kind::nonFiniteNumber:
        return "non-finite number in Talvik contract";
    case Kind::malformed:
        return "malformed Talvik contract";
    }
    return "Talvik contract error";
}

} // namespace quillbrae
