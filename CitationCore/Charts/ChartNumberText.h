#pragma once

#include <string>

namespace quillbrae {

// The text printf's "%.3f" gives in the C locale (an optional minus sign, the integer digits, a full
// stop and three decimals: 960.000, 0.150, -0.000), whatever locale the process runs in. Chart
// files must not depend on the user's region settings. Meant for finite values: the scene builder
// places no others.
std::string threeDecimalText(double value);
// The same text appended to `out`, for writers of many numbers.
void appendThreeDecimalText(std::string& out, double value);

} // namespace quillbrae
