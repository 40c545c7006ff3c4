/*
 * Runs a table of texts through parseInternetDateTime. For each text that parses, it checks the
 * UTC text formatInternetDateTime writes, so one case tests both the accept-or-reject decision and
 * the offset arithmetic.
 */
#include "Platform/InternetDateTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace quillbrae {
namespace {

struct DateTimeCase {
    std::string_view text;
    // Nothing here means the text must be refused; a value is the UTC text it must format as.
    std::optional<std::string_view> utc; // nothing: not a date-time
};

// The year-0000 case with +01:00 crosses into year -1, which covers negative-year formatting. Each
// rejected case breaks one rule of the layout or of the field ranges.
constexpr DateTimeCase kCases[] = {
    {"2024-01-05T10:00:00Z", "2024-01-05T10:00:00Z"},
    {"2023-12-31T23:00:00+02:00", "2023-12-31T21:00:00Z"},
    {"2023-12-31T23:00:00-02:30", "2024-01-01T01:30:00Z"},
    {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
    {"1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
    {"0000-01-01T00:30:00+01:00", "-0001-12-31T23:30:00Z"},
    {"2023-02-29T00:00:00Z", std::nullopt},
    {"2024-01-05", std::nullopt},
    {"2024-01-05T10:00Z", std::nullopt},
    {"2024-01-05T10:00:00", std::nullopt},
    {"2024-01-05T10:00:00.5Z", std::nullopt},
    {"2024-01-05t10:00:00z", std::nullopt},
    {"2024-01-05 10:00:00Z", std::nullopt},
    {"2024-01-05T10:00:00+0200", std::nullopt},
    {"2024-01-05T24:00:00Z", std::nullopt},
    {"2024-13-05T10:00:00Z", std::nullopt},
    {"2024-01-05T10:00:60Z", std::nullopt},
    {"2024-01-05T10:00:00+24:00", std::nullopt},
    {"+024-01-05T10:00:00Z", std::nullopt},
    {"", std::nullopt},
};

TEST(InternetDateTime, ParsesFullDateTimesWithAZoneAndWritesThemInUTC)
{
    for (const DateTimeCase& c : kCases) {
        const auto moment = parseInternetDateTime(c.text);
        // ASSERT stops the test on a mismatch, so an absent utc is never dereferenced.
        ASSERT_EQ(moment.has_value(), c.utc.has_value()) << c.text;
        if (moment) {
            EXPECT_EQ(formatInternetDateTime(*moment), *c.utc) << c.text;
        }
    }
}

} // namespace
} // namespace quillbrae
