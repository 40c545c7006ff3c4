#include "ProgressCollector.h"

#include <algorithm>
#include <cmath>

namespace quillbrae {

void ProgressCollector::report(double fraction)
{
    if (!std::isfinite(fraction))
        return;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    {
        std::lock_guard lock(mutex_);
        if (clamped < last_)
            return;
        last_ = clamped;
    }
    // Sent outside the lock: the app's side may be slow, and the lock only orders the values.
    send_(clamped);
}

} // namespace quillbrae
