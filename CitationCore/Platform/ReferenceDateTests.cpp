/*
 * Checks both conversions between system_clock moments and seconds since the 2001 epoch. Also
 * checks that a written moment reads back exactly and that moment() refuses unusable doubles.
 */
#include "Platform/ReferenceDate.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillbrae {
namespace {

using namespace std::chrono;

TEST(ReferenceDate, CountsSecondsFromTheStartOf2001)
{
    struct Case {
        system_clock::time_point moment;
        double seconds;
    };
    const Case cases[] = {
        {sys_days{year{2001} / January / 1}, 0.0},
        {sys_days{year{1970} / January / 1}, -978307200.0},
        {sys_days{year{2024} / March / 1} + hours{12}, 730987200.0},
        {sys_days{year{2001} / January / 1} + milliseconds{250}, 0.25},
    };
    // Each row is checked both ways, so the moment and its seconds must convert exactly into each
    // other.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ReferenceDate::secondsSinceEpoch(c.moment), c.seconds) << c.seconds;
        EXPECT_EQ(ReferenceDate::moment(c.seconds), c.moment) << c.seconds;
    }
}

TEST(ReferenceDate, AMomentWrittenAsADoubleReadsBackExactly)
{
    using namespace std::chrono;
    // The counts carry fractions of 0.25, 0.5 and 0.125 seconds, which a double holds exactly, so
    // any difference comes from the conversion itself.
    for (const auto sinceEpoch : {nanoseconds(789'123'456'250'000'000), nanoseconds(-86'400'500'000'000),
                                  nanoseconds(1'000'000'000'125'000'000)}) {
        const system_clock::time_point written = ReferenceDate::epoch + sinceEpoch;
        EXPECT_EQ(ReferenceDate::moment(ReferenceDate::secondsSinceEpoch(written)), written) << sinceEpoch.count();
    }
}

TEST(ReferenceDate, GivesNoMomentForValuesTheClockCannotHold)
{
    // 1e300 and -1e12 are finite but lie beyond the limit moment() checks.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e300, -1e12})
        EXPECT_EQ(ReferenceDate::moment(seconds), std::nullopt) << seconds;
}

} // namespace
} // namespace quillbrae
