#pragma once

#include <chrono>
#include <optional>

namespace quillbrae {

// Stored records write a moment as a JSON number of seconds since 2001-01-01T00:00:00Z,
// fractions allowed.
namespace ReferenceDate {

inline constexpr std::chrono::sys_seconds epoch{std::chrono::seconds{978307200}};

double secondsSinceEpoch(std::chrono::system_clock::time_point moment) noexcept;

// No moment for NaN, infinities and values the system clock cannot hold.
std::optional<std::chrono::system_clock::time_point> moment(double secondsSinceEpoch) noexcept;

} // namespace ReferenceDate
} // namespace quillbrae
