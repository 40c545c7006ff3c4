#include "Providers/ExtractConcurrently.h"

#include "Platform/ConcurrentMap.h"

#include <exception>
#include <variant>

namespace quillbrae {

std::vector<LLMExtractionResult>
extractConcurrently(const std::vector<LLMExtractionInput>& inputs,
                    const std::function<LLMExtractionResult(const LLMExtractionInput&)>& perform)
{
    constexpr int kRequestsInFlight = 2;
    using Outcome = std::variant<LLMExtractionResult, std::exception_ptr>;
    // A failure is kept as an outcome rather than thrown, so that it neither stops nor cancels the
    // other inputs; it is thrown again below, in input order.
    auto outcomes = concurrentMap(inputs, kRequestsInFlight, [&perform](const LLMExtractionInput& input) -> Outcome {
        try {
            return perform(input);
        } catch (...) {
            return std::current_exception();
        }
    });
    std::vector<LLMExtractionResult> results;
    results.reserve(outcomes.size());
    for (auto& outcome : outcomes) {
        if (auto* failure = std::get_if<std::exception_ptr>(&outcome))
            std::rethrow_exception(*failure);
        results.push_back(std::move(std::get<LLMExtractionResult>(outcome)));
    }
    return results;
}

} // namespace quillbrae
