#include "Platform/ReferenceDate.h"

#include <cmath>
#include <cstdint>

namespace quillbrae::ReferenceDate {

using Clock = std::chrono::system_clock;
using FloatingSeconds = std::chrono::duration<double>;

double secondsSinceEpoch(Clock::time_point moment) noexcept
{
    // As in moment(): whole seconds apart from the fraction, so that nothing is lost beyond the
    // double's own precision.
    const Clock::duration sinceEpoch = moment - epoch;
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    return static_cast<double>(wholeSeconds.count()) + FloatingSeconds{sinceEpoch - wholeSeconds}.count();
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
    // Whole seconds and the fraction are converted apart: scaled to ticks as one double, a
    // present-day moment would be off by up to 256 ns, and a stored date would not read back.
    const double wholeSeconds = std::floor(secondsSinceEpoch);
    const FloatingSeconds fraction{secondsSinceEpoch - wholeSeconds};
    return Clock::time_point{epoch.time_since_epoch() + std::chrono::seconds{static_cast<std::int64_t>(wholeSeconds)}
                             + std::chrono::round<Clock::duration>(fraction)};
}

} // namespace quillbrae::ReferenceDate
