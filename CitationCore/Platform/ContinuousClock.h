#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quillbrae {

// Time that keeps running while the computer sleeps (CLOCK_BOOTTIME), so that a time limit also
// counts the time spent suspended.
struct ContinuousClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ContinuousClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;

    // Waits on `changed` (with `lock` held on its mutex) until `ready` holds, a stop is requested
    // or the deadline passes. Returns whether `ready` holds. The standard waits measure time that
    // stops during a suspension, so this waits in short slices and reads this clock after each.
    template <typename Predicate>
    static bool waitUntil(std::condition_variable_any& changed, std::unique_lock<std::mutex>& lock,
                          const std::stop_token& stopToken, time_point deadline, Predicate ready)
    {
        constexpr auto kSlice = std::chrono::milliseconds{250};
        while (!ready()) {
            const auto remaining = deadline - now();
            if (remaining <= duration::zero() || stopToken.stop_requested())
                return false;
            changed.wait_for(lock, stopToken, std::min<duration>(remaining, kSlice), ready);
        }
        return true;
    }

    // Sleeps for the duration; throws CancellationError as soon as a stop is requested.
    static void sleepFor(duration length, const std::stop_token& stopToken);
};

} // namespace quillbrae
