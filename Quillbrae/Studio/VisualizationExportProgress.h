#pragma once

#include <functional>

namespace quillbrae {

// Told the fraction of its own work that a stage of an export has done, from 0 to 1, on the
// stage's thread. Empty when nobody listens.
using VisualizationExportProgress = std::function<void(double)>;

inline void reportProgress(const VisualizationExportProgress& progress, double fraction)
{
    if (progress)
        progress(fraction);
}

} // namespace quillbrae
