/*
 * Checks that throwIfCancelled throws only once a stop was requested on its source, and that a
 * default token without a source never throws.
 */
#include "Platform/Cancellation.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(Cancellation, ThrowsOnlyAfterAStopWasRequested)
{
    std::stop_source source;
    EXPECT_NO_THROW(throwIfCancelled(source.get_token()));
    source.request_stop();
    EXPECT_THROW(throwIfCancelled(source.get_token()), CancellationError);
}

TEST(Cancellation, ATokenWithoutSourceNeverCancels)
{
    EXPECT_NO_THROW(throwIfCancelled(std::stop_token{}));
}

} // namespace
} // namespace quillbrae
