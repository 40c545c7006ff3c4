/*
 * Table cases for PullProgress::fraction: a result needs both counts and a total above zero, and
 * out-of-range ratios such as 300 of 200 or -5 of 200 clamp to 1 and 0.
 */
#include "Providers/PullProgress.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(PullProgress, FractionNeedsBothCountsAndAPositiveTotal)
{
    struct Case {
        std::optional<std::int64_t> completed;
        std::optional<std::int64_t> total;
        std::optional<double> fraction;
    };
    constexpr Case cases[] = {
        {50, 200, 0.25},
        {0, 200, 0.0},
        {200, 200, 1.0},
        {300, 200, 1.0}, // clamped
        {-5, 200, 0.0}, // clamped
        {50, 0, std::nullopt},
        {50, -1, std::nullopt},
        {std::nullopt, 200, std::nullopt},
        {50, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const PullProgress progress{"downloading", c.completed, c.total};
        // An absent count prints as -999 in the failure message.
        EXPECT_EQ(progress.fraction(), c.fraction) << c.completed.value_or(-999) << " of " << c.total.value_or(-999);
    }
}

} // namespace
} // namespace quillbrae
