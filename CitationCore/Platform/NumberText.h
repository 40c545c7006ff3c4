#pragma once

// Numbers read from text the way the C library reads them in the "C" locale, whatever the process
// locale is: the app's toolkit sets the locale from the environment, and a German locale must not
// change which texts are numbers or what they are worth.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbrae {

// The value strtod gives in the "C" locale when it consumes the whole text: an optional sign, then a
// decimal form (digits, point, exponent), a hexadecimal form after "0x", or "inf", "infinity" or
// "nan" in any letter case. Unlike strtod, leading white space is not skipped. A text out of range
// gives an infinity or zero, as strtod does. Absent when the text is not such a number.
std::optional<double> readCDouble(std::string_view text);

// A whole text of an optional "+" or "-" followed by one or more ASCII digits, as a 64-bit integer.
// Absent for anything else (white space, other scripts' digits, a second sign) and for a value
// that does not fit.
std::optional<std::int64_t> readDecimalInteger(std::string_view text);

} // namespace quillbrae
