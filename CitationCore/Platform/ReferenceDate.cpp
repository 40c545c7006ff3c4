#include "Platform/ReferenceDate.h"

#include <cmath>

namespace quillbrae::ReferenceDate {

using Clock = std::chrono::system_clock;
using FloatingSeconds = std::chrono::duration<double>;

double secondsSinceEpoch(Clock::time_point moment) noexcept
{
    return std::chrono::duration_cast<FloatingSeconds>(moment - epoch).count();
}

std::optional<Clock::time_point> moment(double secondsSinceEpoch) noexcept
{
    if (!std::isfinite(secondsSinceEpoch))
        return std::nullopt;
    const FloatingSeconds sinceClockEpoch = FloatingSeconds{secondsSinceEpoch} + epoch.time_since_epoch();
    // Stay clear of the clock's limits: converting a double at or beyond them is undefined.
    const FloatingSeconds limit = std::chrono::duration_cast<FloatingSeconds>(Clock::duration::max()) * 0.999;
    if (std::abs(sinceClockEpoch.count()) >= limit.count())
        return std::nullopt;
    return Clock::time_point{std::chrono::round<Clock::duration>(sinceClockEpoch)};
}

} // namespace quillbrae::ReferenceDate
