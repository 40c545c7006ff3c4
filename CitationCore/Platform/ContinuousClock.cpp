/*
 * Reads CLOCK_BOOTTIME into the clock's nanosecond time points, and sleeps on it through
 * waitUntil's short slices so that a suspension still counts toward the wait.
 */
#include "Platform/ContinuousClock.h"

#include "Platform/Cancellation.h"

#include <ctime>

namespace quillbrae {

ContinuousClock::time_point ContinuousClock::now() noexcept
{
    timespec moment{};
    clock_gettime(CLOCK_BOOTTIME, &moment);
    return time_point{std::chrono::seconds{moment.tv_sec} + std::chrono::nanoseconds{moment.tv_nsec}};
}

void ContinuousClock::sleepFor(duration length, const std::stop_token& stopToken)
{
    std::mutex mutex;
    std::condition_variable_any changed;
    std::unique_lock lock(mutex);
    // The predicate never holds and nothing notifies this local condition variable, so the wait
    // ends only at the deadline or on a stop request.
    waitUntil(changed, lock, stopToken, now() + length, [] { return false; });
    throwIfCancelled(stopToken);
}

} // namespace quillbrae
