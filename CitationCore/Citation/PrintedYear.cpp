/*
 * Finds a page's printed year of publication by trying rules in a fixed order of trust. Each rule
 * is a set of case-insensitive, line-anchored patterns built from shared year, month, day and date
 * pieces. Every rule except the arXiv one goes through firstYear, which keeps the earliest match
 * on the page whose year group parses and is no later than next year. The first rule that yields a
 * year wins. Before any rule runs, words hyphenated across a line break are joined; the pages
 * overload chooses which page to read.
 */
#include "Citation/PrintedYear.h"

#include "Citation/RepositoryCoverSheet.h"
#include "Citation/YearText.h"

#include "Platform/TextPattern.h"

#include <chrono>

namespace quillbrae {
namespace {

// Only 1800 to 2099 can match, so "1650" never does; firstYear then cuts the upper end down to
// next year.
const std::string kYear = "((?:1[89]|20)\\d\\d)";
const std::string kMonth = "(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|"
                           "sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\.?";
const std::string kDay = "\\d{1,2}(?:st|nd|rd|th)?";
// "12 March 2015", "March 12, 2015", "March 2015", "2015-03-12", "2015".
const std::string kDate =
    "(?:" + kDay + "[\\s./-]+)?(?:" + kMonth + "[\\s.,/-]+)?(?:" + kDay + ",?\\s+)?" + kYear + "\\b";
// A date that names its month.
const std::string kCalendarDate = "(?:" + kDay + "\\s+)?" + kMonth + "\\s+(?:" + kDay + ",?\\s+)?" + kYear + "\\b";

// Every pattern here ignores case and lets ^ and $ match at each line, which the line-only date
// patterns rely on.
TextPattern pattern(const std::string& text)
{
    return TextPattern(text, {.caseInsensitive = true, .anchorsMatchLines = true});
}

// Next year, read from the system clock each time it is called; "© 2999" is refused by this bound.
std::int64_t latestPlausibleYear()
{
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return static_cast<int>(today.year()) + 1;
}

// The year of the first match of any of the patterns whose year group holds a plausible year.
std::optional<std::int64_t> firstYear(std::string_view text, std::initializer_list<const TextPattern*> patterns)
{
    std::optional<std::int64_t> found;
    // Starts past the end so any match counts; after that only a match beginning earlier replaces
    // the year, so across patterns the earliest position wins, not the first pattern.
    std::size_t at = text.size();
    for (const TextPattern* candidate : patterns) {
        for (const TextMatch& match : candidate->allMatches(text)) {
            // In every pattern passed here the year is the last capture.
            const auto& group = match.captures.back();
            const std::optional<std::int64_t> year = group ? parseYearText(group->text) : std::nullopt;
            if (year && *year <= latestPlausibleYear() && match.whole().begin < at) {
                found = year;
                at = match.whole().begin;
                // Later matches of the same pattern begin later still and could never win, so the
                // scan of this pattern stops.
                break;
            }
        }
    }
    return found;
}

std::optional<std::int64_t> published(std::string_view text)
{
    static const TextPattern label =
        pattern("\\b(?:published(?:\\s+online)?|publication\\s+date|date\\s+of\\s+publication|available\\s+online|"
                "first\\s+published|online\\s+publication\\s+date|issue\\s+date)\\s*:?\\s*(?:on\\s+)?"
                + kDate);
    return firstYear(text, {&label});
}

std::optional<std::int64_t> copyright(std::string_view text)
{
    // Up to 45 characters that are neither digits nor line breaks may stand between the sign and
    // the year, as in "© Quillbrae Science+Business Media 2014".
    static const TextPattern line =
        pattern("(?:\u00A9|\\(c\\)|\\bcopyright\\b(?:\\s*(?:\u00A9|\\(c\\)))?)\\s*[^\\n\\d]{0,45}?" + kYear + "\\b");
    return firstYear(text, {&line});
}

std::optional<std::int64_t> volumeLine(std::string_view text)
{
    static const TextPattern volume = pattern("\\bvol(?:ume)?\\.?\\s*\\d+\\b[^\\n]{0,50}?\\b" + kYear + "\\b");
    static const TextPattern issuePages =
        pattern("\\b\\d{1,4}\\s*\\(\\d{1,3}(?:[-\u2013]\\d{1,3})?\\)\\s*[:,]\\s*\\d+[^\\n]{0,25}?\\b" + kYear + "\\b");
    static const TextPattern yearThenVolume = pattern("\\(" + kYear + "\\)\\s*\\d{1,4}\\s*[:(,]");
    static const TextPattern volumeYearPage = pattern("\\b\\d{1,4}\\s*\\(" + kYear + "\\)\\s*\\d");
    static const TextPattern pagesThenYear =
        pattern("\\b\\d{1,4}\\s*,\\s*\\d+\\s*[-\u2013]\\s*\\d+\\s*\\(" + kYear + "\\)");
    // "Materials 2015, 8, 1234-1250", "Journal, 2015, 12(3), 45-67".
    static const TextPattern yearVolumePages =
        pattern("\\b" + kYear + "\\s*,\\s*\\d{1,4}\\s*(?:\\(\\d{1,3}\\))?\\s*,\\s*\\d+\\s*[-\u2013]\\s*\\d+");
    // The six patterns compete by position, not by their order in this list: the earliest match on
    // the page gives the year.
    return firstYear(text, {&volume, &issuePages, &yearThenVolume, &volumeYearPage, &pagesThenYear, &yearVolumePages});
}

std::optional<std::int64_t> conference(std::string_view text)
{
    static const TextPattern line =
        pattern("\\b\\p{L}{2,}\\s*['\u2019\u2018]\\s?\\d{2}\\b[^\\n]{0,60}?\\b" + kYear + "\\b");
    return firstYear(text, {&line});
}

std::optional<std::int64_t> acceptedOrReceived(std::string_view text)
{
    static const TextPattern accepted =
        pattern("\\baccepted\\b\\s*:?\\s*(?:for\\s+publication\\s*:?\\s*)?(?:on\\s+)?" + kDate);
    static const TextPattern received = pattern("\\breceived\\b\\s*:?\\s*(?:on\\s+)?" + kDate);
    // An accepted date is taken over a received date wherever each stands, so "Received 3 May
    // 2013; accepted 5 June 2014" gives 2014.
    if (auto year = firstYear(text, {&accepted}))
        return year;
    return firstYear(text, {&received});
}

std::optional<std::int64_t> besideIdentifier(std::string_view text)
{
    // Both patterns need a month name, so a bare year beside an identifier does not count; up to
    // 80 characters of the same line may lie between them.
    static const TextPattern after = pattern("\\b(?:doi|issn|isbn)\\b[^\\n]{0,80}?" + kCalendarDate);
    static const TextPattern before = pattern(kCalendarDate + "[^\\n]{0,80}?\\b(?:doi|issn|isbn)\\b");
    return firstYear(text, {&after, &before});
}

// An arXiv identifier gives the year and month it was made: "2103.01234" is of March 2021,
// "hep-th/9901001" of January 1999. New-style identifiers began in April 2007.
std::optional<std::int64_t> arXivIdentifier(std::string_view text)
{
    static const TextPattern modern = pattern("\\barxiv:\\s*(\\d{2})(\\d{2})\\.\\d{4,5}");
    static const TextPattern old = pattern("\\barxiv:\\s*[a-z-]+(?:\\.[a-z]{2})?/(\\d{2})(\\d{2})\\d{3}");
    // The two-digit month is parsed with the same parser as the year, then checked to be 1 to 12.
    const auto month = [](const TextMatch& match) { return parseYearText(match.group(2).value_or("")); };
    for (const TextMatch& match : modern.allMatches(text)) {
        const auto yy = parseYearText(match.group(1).value_or(""));
        const auto mm = month(match);
        // "2103.01234" gives yy 21 and mm 3, so 2021. A yy below 7 comes before new-style
        // identifiers, and "0113" fails on month 13.
        if (yy && mm && *mm >= 1 && *mm <= 12 && *yy >= 7 && 2000 + *yy <= latestPlausibleYear())
            return 2000 + *yy;
    }
    for (const TextMatch& match : old.allMatches(text)) {
        const auto yy = parseYearText(match.group(1).value_or(""));
        const auto mm = month(match);
        // Old-style years run from 1991 to 2007: yy 99 gives 1999 and yy 03 gives 2003.
        if (yy && mm && *mm >= 1 && *mm <= 12 && (*yy >= 91 || *yy <= 7))
            return *yy >= 91 ? 1900 + *yy : 2000 + *yy;
    }
    return std::nullopt;
}

std::optional<std::int64_t> dateLine(std::string_view text)
{
    // The whole line is the date: an optional month, an optional day and the year, as in "May
    // 2014".
    static const TextPattern alone = pattern("^\\s*(?:" + kMonth + "\\s+)?(?:" + kDay + ",?\\s+)?" + kYear + "\\s*$");
    // A line that ends in a dot, bullet or bar and then a year, as in "Edinburgh · Lyon · 2009",
    // with at most 60 characters before the separator.
    static const TextPattern listed = pattern("^[^\\n]{1,60}?\\s[\u00B7\u2022|]\\s*" + kYear + "\\s*$");
    return firstYear(text, {&alone, &listed});
}

} // namespace

std::optional<std::int64_t> PrintedYear::find(std::string_view pageText)
{
    // A word broken at a line's end ("Date of pub-" and "lication") is read whole.
    static const TextPattern broken("(\\p{Ll})-\\n(\\p{Ll})");
    // Only a lowercase letter on both sides is joined, so "pub-\nlication" becomes "publication"
    // and the label rule can match it.
    const std::string text = broken.replacingAll(pageText, "$1$2");
    using Rule = std::optional<std::int64_t> (*)(std::string_view);
    // The first rule that finds a year wins, however late on the page its match is.
    for (const Rule rule : {published, copyright, volumeLine, conference, acceptedOrReceived, besideIdentifier,
                            arXivIdentifier, dateLine}) {
        if (auto year = rule(text))
            return year;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PrintedYear::find(const std::vector<std::string>& pages)
{
    if (pages.empty())
        return std::nullopt;
    // The first page is checked for a cover sheet only when a second page exists. Then the article
    // page is read first, and the cover sheet's own year is the fallback.
    if (pages.size() >= 2 && RepositoryCoverSheet::isCoverSheet(pages[0])) {
        if (auto year = find(pages[1]))
            return year;
    }
    // Otherwise only the first page is read; later pages are not searched.
    return find(pages[0]);
}

} // namespace quillbrae
