/*
 * Drives extractConcurrently with fake perform callbacks. The tests check that an empty list makes
 * no calls, that results come back in input order with at most two calls running at once, and that
 * the error reported is the one of the first failed input in input order, after every input has
 * been tried.
 */
#include "Providers/ExtractConcurrently.h"

#include "Platform/AcademicClientError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace quillbrae {
namespace {

// The identifiers run "doc-0", "doc-1" and so on; the ordering test reads their last digit, which
// works only for up to ten inputs.
std::vector<LLMExtractionInput> inputs(int count)
{
    std::vector<LLMExtractionInput> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back(LLMExtractionInput{"doc-" + std::to_string(i), "f", "t", {}, {}, {}, {}});
    return inputs;
}

TEST(ExtractConcurrentlyTest, NoInputsPerformNothing)
{
    int calls = 0;
    const auto results = extractConcurrently({}, [&](const LLMExtractionInput&) -> LLMExtractionResult {
        ++calls;
        return {};
    });
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(calls, 0);
}

TEST(ExtractConcurrentlyTest, ResultsFollowInputOrderWithAtMostTwoInFlight)
{
    std::atomic<int> inFlight = 0;
    std::atomic<int> mostInFlight = 0;
    // Records the highest number of calls running at the same time.
    const auto results = extractConcurrently(inputs(6), [&](const LLMExtractionInput& input) {
        const int now = ++inFlight;
        int seen = mostInFlight.load();
        // Raises mostInFlight to now only when now is larger; a failed exchange reloads seen, and
        // the loop stops once another thread has stored a value at least as large.
        while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) { }
        // Earlier inputs answer later, so completion order differs from input order.
        std::this_thread::sleep_for(std::chrono::milliseconds(60 - 10 * (input.documentId.back() - '0')));
        --inFlight;
        return LLMExtractionResult{.documentId = input.documentId};
    });
    ASSERT_EQ(results.size(), 6u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].documentId, "doc-" + std::to_string(i));
    // Exactly two shows that the limit was both reached and never exceeded.
    EXPECT_EQ(mostInFlight.load(), 2);
}

TEST(ExtractConcurrentlyTest, FirstFailureInInputOrderWinsAfterEveryInputWasTried)
{
    std::mutex mutex;
    std::set<std::string> attempted;
    try {
        extractConcurrently(inputs(3), [&](const LLMExtractionInput& input) -> LLMExtractionResult {
            {
                std::lock_guard lock(mutex);
                attempted.insert(input.documentId);
            }
            // doc-2 fails at once and doc-1 fails 50 ms later. Expecting the 429 error proves the
            // failure is chosen by input order, not by which failed first.
            if (input.documentId == "doc-1") {
                // Fails after the third input has already failed.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                throw AcademicClientError::httpStatus(429);
            }
            if (input.documentId == "doc-2")
                throw AcademicClientError::parseFailed();
            return LLMExtractionResult{.documentId = input.documentId};
        });
        ADD_FAILURE() << "the run did not fail";
    } catch (const AcademicClientError& error) {
        EXPECT_EQ(error, AcademicClientError::httpStatus(429));
    }
    // Every input was attempted even though two of them failed.
    EXPECT_EQ(attempted, (std::set<std::string>{"doc-0", "doc-1", "doc-2"}));
}

} // namespace
} // namespace quillbrae
