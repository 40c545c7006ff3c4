#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quillbrae {

// A moment written the way a locale writes the date fields a skeleton names ("MMMd": abbreviated
// month and day number), in that locale's own order and digits. `localeID` is an ICU or POSIX
// locale name ("en_US", "de_DE"); `timeZoneID` an Olson name, or empty for the system's zone.
// Unknown locales fall back to the root locale and unknown zones to GMT, as ICU does; throws only
// when ICU itself fails.
std::string localizedDate(std::chrono::system_clock::time_point moment, std::string_view skeleton,
                          const std::string& localeID, std::string_view timeZoneID = {});

} // namespace quillbrae
