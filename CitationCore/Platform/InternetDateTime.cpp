/*
 * Reads and writes RFC 3339 date-times with whole seconds. Parsing checks the fixed layout
 * character by character, reads each numeric field with digits and validates the calendar date
 * through year_month_day. It then subtracts the zone offset to reach UTC. Formatting splits a
 * moment into days and a time of day, writes each field zero-padded with appendDigits, and always
 * ends in Z.
 */
#include "Platform/InternetDateTime.h"

#include <charconv>
#include <cstdlib>

namespace quillbrae {
namespace {

// Exactly `width` decimal digits at `position`; nothing for anything else.
std::optional<int> digits(std::string_view text, std::size_t position, std::size_t width)
{
    int value = 0;
    // Every index must lie inside the text; parseInternetDateTime checks the text's length before
    // it calls this.
    for (std::size_t index = position; index < position + width; ++index) {
        const char character = text[index];
        if (character < '0' || character > '9')
            return std::nullopt;
        value = value * 10 + (character - '0');
    }
    return value;
}

void appendDigits(std::string& text, long long value, int width)
{
    // The sign comes first, then the zero padding, then the digits of the magnitude. For example,
    // -1 at width 4 becomes "-0001".
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::llabs(value));
    const auto length = static_cast<int>(result.ptr - buffer);
    if (value < 0)
        text += '-';
    text.append(static_cast<std::size_t>(width > length ? width - length : 0), '0');
    text.append(buffer, result.ptr);
}

} // namespace

std::optional<std::chrono::sys_seconds> parseInternetDateTime(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS then Z (20 characters) or +HH:MM / -HH:MM (25 characters).
    constexpr std::size_t kDateTimeLength = 19;
    // Only the two exact lengths pass, which rejects fractional seconds, a missing zone and an
    // empty text, and keeps every later fixed index in range.
    if (text.size() != kDateTimeLength + 1 && text.size() != kDateTimeLength + 6)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // Hour 24 and second 60 are refused, so leap seconds do not parse.
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // ok() rejects a month of 13 and any day the month lacks, such as 2023-02-29.
    if (!date.ok())
        return std::nullopt;

    std::chrono::seconds offset{0};
    const char zone = text[kDateTimeLength];
    if (zone == 'Z') {
        // A 25-character text ending its time with Z is refused.
        if (text.size() != kDateTimeLength + 1)
            return std::nullopt;
    } else {
        // The colon is required at index 22, so "+0200" fails.
        if ((zone != '+' && zone != '-') || text.size() != kDateTimeLength + 6 || text[22] != ':')
            return std::nullopt;
        const auto offsetHours = digits(text, 20, 2);
        const auto offsetMinutes = digits(text, 23, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offset = std::chrono::hours{*offsetHours} + std::chrono::minutes{*offsetMinutes};
        if (zone == '-')
            offset = -offset;
    }
    const std::chrono::sys_seconds local = std::chrono::sys_days{date} + std::chrono::hours{*hour}
        + std::chrono::minutes{*minute} + std::chrono::seconds{*second};
    // The local time is ahead of UTC by the offset.
    return local - offset;
}

std::string formatInternetDateTime(std::chrono::sys_seconds moment)
{
    // floor, not truncation, keeps the time of day non-negative for moments before 1970.
    const auto days = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss time{moment - days};
    std::string text;
    // The year can be negative, for example -1 written as "-0001".
    appendDigits(text, static_cast<int>(date.year()), 4);
    text += '-';
    appendDigits(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    appendDigits(text, static_cast<unsigned>(date.day()), 2);
    text += 'T';
    appendDigits(text, time.hours().count(), 2);
    text += ':';
    appendDigits(text, time.minutes().count(), 2);
    text += ':';
    appendDigits(text, time.seconds().count(), 2);
    text += 'Z';
    return text;
}

} // namespace quillbrae
