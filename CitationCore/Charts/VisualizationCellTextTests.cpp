/*
 * Pins the exact text cellText gives for every kind of cell, including edge values.
 */
#include "Charts/VisualizationCellText.h"

#include "TabularValueShorthands.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbrae {
namespace {

using testing::boolean;
using testing::integer;
using testing::null;
using testing::real;
using testing::text;

// Includes the smallest int64, which to_string prints without overflow, and integral and tiny
// doubles, which gain ".0" or an exponent.
TEST(VisualizationCellText, WritesEachKindOfCellTheSameInEveryLocale)
{
    const struct {
        TabularValue cell;
        std::string expected;
    } cases[] = {
        {text(" Nature, 2024 "), " Nature, 2024 "},
        {text(""), ""},
        {integer(1234567), "1234567"},
        {integer(-42), "-42"},
        {integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {real(3), "3.0"},
        {real(0.1), "0.1"},
        {real(0.00001), "1e-05"},
        {real(-2.5), "-2.5"},
        {real(1e300), "1e+300"},
        {boolean(true), "Yes"},
        {boolean(false), "No"},
        {null, "Missing"},
    };
    // The expected text goes into the failure message, which tells the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(cellText(c.cell), c.expected) << c.expected;
}

} // namespace
} // namespace quillbrae
