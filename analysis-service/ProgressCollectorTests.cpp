/*
 * Checks ProgressCollector against a table of cases. Each case feeds its offered fractions to a
 * new collector whose send function appends to a vector, then compares that vector with the
 * expected series.
 */
#include "ProgressCollector.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quillbrae {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ProgressCase {
    std::string_view name;
    std::vector<double> offered;
    std::vector<double> sent;
};

TEST(ProgressCollector, SendsOnlyFiniteClampedNeverFallingFractions)
{
    // Tracing the first case: -0.5 clamps to 0.0, which is above the starting minus infinity, so
    // it is sent; 0.2 is sent; 0.1 is below 0.2 and dropped; 2.0 clamps to 1.0 and is sent;
    // infinity is not finite and dropped.
    const ProgressCase cases[] = {
        {"documented series", {-0.5, 0.2, 0.1, 2.0, kInfinity}, {0.0, 0.2, 1.0}},
        {"progress probe", {0.1, 0.5, 0.4, 1.0}, {0.1, 0.5, 1.0}},
        {"not a number and minus infinity", {kNaN, -kInfinity, 0.3, kNaN}, {0.3}},
        {"an equal fraction again", {0.5, 0.5, 1.0, 1.0}, {0.5, 0.5, 1.0, 1.0}},
        {"clamped values compared after clamping", {3.0, 1.0, 0.99}, {1.0, 1.0}},
    };
    for (const auto& c : cases) {
        std::vector<double> sent;
        // A collector per case, so each case starts from minus infinity. The collector is declared
        // after sent, so it is destroyed first and never holds a dangling reference.
        ProgressCollector collector([&sent](double fraction) { sent.push_back(fraction); });
        for (const double fraction : c.offered)
            collector.report(fraction);
        // The case name is streamed into the failure message so a failing row can be identified.
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

} // namespace
} // namespace quillbrae
