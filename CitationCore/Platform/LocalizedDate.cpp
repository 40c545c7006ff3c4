/*
 * Formats a moment with ICU. A pattern generator turns the skeleton into the locale's best
 * pattern, and a SimpleDateFormat built from that pattern formats the moment. Each ICU status is
 * checked right after the call that set it.
 */
#include "Platform/LocalizedDate.h"

#include "Platform/ICUSupport.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace quillbrae {

std::string localizedDate(std::chrono::system_clock::time_point moment, std::string_view skeleton,
                          const std::string& localeID, std::string_view timeZoneID)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeID.c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icusupport::throwOnFailure(status, "DateTimePatternGenerator::createInstance");
    const icu::UnicodeString pattern = generator->getBestPattern(icusupport::unicodeFromUTF8(skeleton), status);
    icusupport::throwOnFailure(status, "DateTimePatternGenerator::getBestPattern");

    icu::SimpleDateFormat format(pattern, locale, status);
    icusupport::throwOnFailure(status, "SimpleDateFormat");
    // An empty zone ID keeps the format's default zone; adoptTimeZone takes ownership of the zone
    // it is given.
    if (!timeZoneID.empty())
        format.adoptTimeZone(icu::TimeZone::createTimeZone(icusupport::unicodeFromUTF8(timeZoneID)));

    // UDate counts milliseconds since the Unix epoch, so the moment is cut to whole milliseconds
    // before formatting.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(static_cast<UDate>(milliseconds), text);
    return icusupport::utf8FromUnicode(text);
}

} // namespace quillbrae
