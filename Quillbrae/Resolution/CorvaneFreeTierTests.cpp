/*
 * Exercises the allowance over an INI settings file in a temporary folder, with a movable clock
 * and a calendar nine hours ahead of UTC, so a local day and a UTC day start at different moments.
 * The tests move `now` between calls, clear or reopen the store, and write raw values under the
 * keys. They check how counting, the daily reset and the device identifier read back what is
 * stored.
 */
#include "Resolution/CorvaneFreeTier.h"

#include "TemporaryDirectory.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace quillbrae {
namespace {

// Nine hours ahead of UTC: local midnight falls at 15:00 UTC, so a day that began at UTC midnight
// is told apart from the local one.
const QTimeZone kCalendar(9 * 3600);

QDateTime utc(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second), QTimeZone::utc());
}

// The start of a local day in the stored form: seconds since 2001-01-01 00:00:00 UTC.
double storedStartOf(int day)
{
    const QDateTime localMidnight(QDate(2025, 3, day), QTime(0, 0), kCalendar);
    return double(localMidnight.toSecsSinceEpoch() - 978307200);
}

class CorvaneFreeTierTest : public ::testing::Test {
protected:
    std::unique_ptr<QSettings> openDefaults() const
    {
        return std::make_unique<QSettings>(QString::fromStdString((folder / "settings.ini").string()),
                                           QSettings::IniFormat);
    }

    CorvaneFreeTier freeTier(QSettings& store)
    {
        return CorvaneFreeTier(
            100, store, [this] { return now; }, kCalendar);
    }

    testing::TemporaryDirectory folder;
    std::unique_ptr<QSettings> defaults = openDefaults();
    QDateTime now = utc(10, 3, 0); // 12:00 on 10 March where the calendar is
};

TEST_F(CorvaneFreeTierTest, CountsTheDaysKeylessDocumentsAndKeepsThemAcrossLaunches)
{
    const CorvaneFreeTier allowance = freeTier(*defaults);
    EXPECT_EQ(allowance.usedToday(), 0);
    EXPECT_EQ(allowance.limit() - allowance.usedToday(), 100);
    EXPECT_EQ(allowance.deviceID(), std::nullopt);

    allowance.record(25);
    allowance.record(30);
    EXPECT_EQ(allowance.usedToday(), 55);
    EXPECT_EQ(freeTier(*defaults).usedToday(), 55) << "another allowance over the same store agrees at once";

    // Dropping the store and opening the file afresh shows that record wrote the count through to
    // disk.
    defaults.reset();
    const auto relaunched = openDefaults();
    EXPECT_EQ(freeTier(*relaunched).usedToday(), 55);
    EXPECT_EQ(relaunched->value(CorvaneFreeTier::dayKey).toDouble(), storedStartOf(10));
    EXPECT_EQ(relaunched->value(CorvaneFreeTier::countKey).toLongLong(), 55);
}

TEST_F(CorvaneFreeTierTest, TheCountStartsAgainAtLocalMidnight)
{
    const CorvaneFreeTier allowance = freeTier(*defaults);
    // The last second of the local 10th. One second later it is local midnight, while UTC is still
    // on the 10th.
    now = utc(10, 14, 59, 59); // 23:59:59 local
    allowance.record(100);
    EXPECT_EQ(allowance.usedToday(), 100);

    now = utc(10, 15, 0); // midnight local, still the 10th in UTC
    EXPECT_EQ(allowance.usedToday(), 0);

    allowance.record(5);
    EXPECT_EQ(allowance.usedToday(), 5) << "the first recording of a new day replaces yesterday's count";
    // The stored day is now the start of the local 11th, which is 15:00 UTC on the 10th.
    EXPECT_EQ(defaults->value(CorvaneFreeTier::dayKey).toDouble(), storedStartOf(11));
}

// What is stored under the day, and what the current day's count then reads as.
TEST_F(CorvaneFreeTierTest, OnlyAStoredDayThatIsExactlyTheStartOfTodayKeepsItsCount)
{
    struct Case {
        const char* name;
        QVariant storedDay;
        std::int64_t expected;
    };
    // The count is 42 in every case; only the stored day decides whether it is kept. UTC midnight
    // on the 10th comes nine hours after the local 10th began, so it misses by exactly that much
    // and reads 0.
    const Case cases[] = {
        {"today", storedStartOf(10), 42},
        {"today as text", QString::number(storedStartOf(10), 'f', 0), 42},
        {"yesterday", storedStartOf(9), 0},
        {"today's start in UTC",
         double(QDateTime(QDate(2025, 3, 10), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() - 978307200), 0},
        {"a word", QStringLiteral("yesterday"), 0},
        {"a list", QStringList{"1", "2"}, 0},
        {"nothing", QVariant(), 0},
    };
    const CorvaneFreeTier allowance = freeTier(*defaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each time, so a day left over from an earlier case cannot carry into the next.
        defaults->clear();
        if (c.storedDay.isValid())
            defaults->setValue(CorvaneFreeTier::dayKey, c.storedDay);
        defaults->setValue(CorvaneFreeTier::countKey, 42);
        defaults->sync();
        EXPECT_EQ(allowance.usedToday(), c.expected);
    }

    // After a day that is not today's, the next recording starts a new count.
    defaults->setValue(CorvaneFreeTier::dayKey, storedStartOf(9));
    allowance.record(5);
    EXPECT_EQ(allowance.usedToday(), 5);
}

TEST_F(CorvaneFreeTierTest, ACountBelowOneWritesNothing)
{
    const CorvaneFreeTier allowance = freeTier(*defaults);
    allowance.record(0);
    allowance.record(-3);
    defaults->sync();
    // Not even the day is written when nothing is recorded.
    EXPECT_TRUE(defaults->allKeys().isEmpty());
}

TEST_F(CorvaneFreeTierTest, TheDeviceIDIsTheStoredTextWhenItIsAUUIDAndIsNeverWritten)
{
    struct Case {
        QString stored;
        std::optional<QString> expected;
    };
    // Only the hyphenated form without braces parses, in either case, and its letters come back as
    // stored. The braced form, a word and the empty text read as no identifier.
    const Case cases[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", QString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")},
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", QString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", std::nullopt},
        {"not-a-device", std::nullopt},
        {"", std::nullopt},
    };
    const CorvaneFreeTier allowance = freeTier(*defaults);
    for (const Case& c : cases) {
        defaults->setValue(CorvaneFreeTier::deviceIDKey, c.stored);
        EXPECT_EQ(allowance.deviceID(), c.expected) << c.stored.toStdString();
        // Reading never rewrites the stored value, even when it is refused.
        EXPECT_EQ(defaults->value(CorvaneFreeTier::deviceIDKey).toString(), c.stored);
    }
}

} // namespace
} // namespace quillbrae
