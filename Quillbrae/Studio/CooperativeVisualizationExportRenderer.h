#pragma once

#include "Studio/VisualizationExportProgress.h"
#include "Studio/VisualizationExportRequest.h"

#include <stop_token>
#include <string>

namespace quillbrae {

// The first stage of an export: the chart as SVG text.
struct VisualizationRenderedExport {
    std::string svg; // UTF-8
};

// Renders an export request to SVG on whatever thread calls it, with a pass over the rows ahead of
// the layout that reports progress and tests for cancellation every 16 rows, so that a long table
// is cancellable in proportion to its length.
class CooperativeVisualizationExportRenderer {
public:
    // Reports 0, then i / n at every 16th row i of n, then 1 when the SVG is written. Throws the
    // scene builder's errors unchanged and CancellationError.
    VisualizationRenderedExport render(const VisualizationExportRequest& request,
                                       const VisualizationExportProgress& progress,
                                       const std::stop_token& stopToken) const;
};

} // namespace quillbrae
