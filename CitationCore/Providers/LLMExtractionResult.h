#pragma once

#include "Citation/Citation.h"

#include <optional>
#include <string>

namespace quillbrae {

// What a model provider answered for one document.
struct LLMExtractionResult {
    std::string documentId; // the documentId of the input it answers
    std::optional<Citation> citation; // absent when the reply carried no usable title
    std::optional<double> confidence; // 0 to 1; absent when the model gave none or an unusable one
    std::optional<bool> needsReview; // true whenever the confidence was unusable
    std::optional<std::string> error; // an error of this one document
};

} // namespace quillbrae
