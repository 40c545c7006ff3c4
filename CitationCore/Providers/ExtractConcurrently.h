#pragma once

#include "Providers/LLMExtractionInput.h"
#include "Providers/LLMExtractionResult.h"

#include <functional>
#include <vector>

namespace quillbrae {

// How every provider client works through a list of documents: two requests at a time, each input
// attempted whatever the others did, results in input order. When any input failed, throws the
// failure of the first failed input in input order once all have ended, and returns nothing.
std::vector<LLMExtractionResult>
extractConcurrently(const std::vector<LLMExtractionInput>& inputs,
                    const std::function<LLMExtractionResult(const LLMExtractionInput&)>& perform);

} // namespace quillbrae
