// The executor's size rule on a whole request of the largest size; slow to decode, so it runs
// outside the race checks.

#include "LocalAnalysisExecutor.h"

#include "LocalAnalysisServiceTesting.h"

#include "Platform/UUID.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(LocalAnalysisExecutorLimits, DecodesABlobAtTheLimitAndRefusesOneByteMore)
{
    const auto executor = LocalAnalysisExecutor::make({});
    const std::string request = testing::requestBlob(LocalAnalysisOperation::profile, UUID::random().uuidString());
    // JSON allows trailing white space, so the padded request is still a valid one.
    std::string blob = request + std::string(LocalAnalysisXPCRequest::maximumBlobBytes - request.size(), ' ');
    EXPECT_EQ(testing::outcome(testing::execute(*executor, blob).get()), "result");
    blob += ' ';
    EXPECT_EQ(testing::outcome(testing::execute(*executor, std::move(blob)).get()), "invalidRequest");
    const auto tasks = executor->runningTasks();
    tasks->waitUntilNone();
}

} // namespace
} // namespace quillbrae
