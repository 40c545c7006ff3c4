#include "Analysis/LocalDatasetAnalysisError.h"

namespace quillbrae {

const char* LocalDatasetAnalysisError::what() const noexcept
{
    switch (kind_) {
    case Kind::inputTooLarge:
        return "analysis input too large";
    case Kind::resultTooLarge:
        return "analysis result too large";
    case Kind::malformedInput:
        return "malformed analysis input";
    }
    return "local dataset analysis error";
}

} // namespace quillbrae
