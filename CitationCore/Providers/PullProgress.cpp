/*
 * Derives a pull line's completed share and compares lines; for example, 50 of 200 gives 0.25, and
 * 300 of 200 is clamped to 1.
 */
#include "Providers/PullProgress.h"

#include "Platform/Text.h"

#include <algorithm>

namespace quillbrae {

std::optional<double> PullProgress::fraction() const
{
    if (!total || *total <= 0 || !completed)
        return std::nullopt;
    return std::clamp(static_cast<double>(*completed) / static_cast<double>(*total), 0.0, 1.0);
}

bool operator==(const PullProgress& lhs, const PullProgress& rhs)
{
    return canonicallyEquivalent(lhs.status, rhs.status) && lhs.completed == rhs.completed && lhs.total == rhs.total;
}

} // namespace quillbrae
