/*
 * Checks month-and-day text for several locales and zones at one fixed moment.
 */
#include "Platform/LocalizedDate.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

struct DateCase {
    const char* locale;
    const char* timeZone;
    const char* expected;
};

// 2024-12-11T15:00:00Z
constexpr std::chrono::sys_seconds kMoment{std::chrono::seconds{1733929200}};

// The same moment gives the 11th in three zones and the 12th in another, so the zone and not only
// the locale decides the day.
constexpr DateCase kMonthDayCases[] = {
    {"en_US", "America/New_York", "Dec 11"},
    {"de_DE", "Europe/Berlin", "11. Dez."},
    {"fr_FR", "Europe/Paris", "11 déc."},
    // Already the next day east of the date line.
    {"en_US", "Pacific/Kiritimati", "Dec 12"},
};

TEST(LocalizedDate, WritesMonthAndDayInTheLocalesOrder)
{
    for (const auto& c : kMonthDayCases)
        EXPECT_EQ(localizedDate(kMoment, "MMMd", c.locale, c.timeZone), c.expected) << c.locale << " " << c.timeZone;
}

} // namespace
} // namespace quillbrae
