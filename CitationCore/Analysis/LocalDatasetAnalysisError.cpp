/*
 * Gives each error kind a fixed text naming the class and the kind.
 */
#include "Analysis/LocalDatasetAnalysisError.h"

namespace quillbrae {

// The return after the switch covers a kind value that matches none of the three enumerators.
const char* LocalDatasetAnalysisError::what() const noexcept
{
    switch (kind_) {
    case Kind::inputTooLarge:
        return "LocalDatasetAnalysisError.inputTooLarge";
    case Kind::resultTooLarge:
        return "LocalDatasetAnalysisError.resultTooLarge";
    case Kind::malformedInput:
        return "LocalDatasetAnalysisError.malformedInput";
    }
    return "LocalDatasetAnalysisError";
}

} // namespace quillbrae
