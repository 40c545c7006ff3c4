/*
 * Renders an export request to SVG on the calling thread. Before the scene is built, a pass over
 * the dataset's rows does no work of its own: it only reports progress and tests for cancellation,
 * so a long table gives a cancellation many chances to be seen. The SVG is then written in one
 * step and announced as 1.
 */
#include "Studio/CooperativeVisualizationExportRenderer.h"

#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Platform/Cancellation.h"

namespace quillbrae {

namespace {

constexpr std::size_t kRowsBetweenReports = 16;

} // namespace

VisualizationRenderedExport CooperativeVisualizationExportRenderer::render(const VisualizationExportRequest& request,
                                                                           const VisualizationExportProgress& progress,
                                                                           const std::stop_token& stopToken) const
{
    const std::size_t rowCount = request.payload.dataset().rowCount();
    if (rowCount > 0) {
        throwIfCancelled(stopToken);
        reportProgress(progress, 0);
        // Starts at 16 because row 0 was reported above. For 40 rows this reports 16/40 and 32/40;
        // for 16 rows or fewer the loop does not run.
        for (std::size_t row = kRowsBetweenReports; row < rowCount; row += kRowsBetweenReports) {
            throwIfCancelled(stopToken);
            reportProgress(progress, static_cast<double>(row) / static_cast<double>(rowCount));
        }
    }
    throwIfCancelled(stopToken);
    std::string svg = VisualizationRenderer::svg(VisualizationRenderer::scene(request.payload, request.appearance));
    // Tested again after the scene is built, so a stop asked for during the build throws before 1
    // is reported.
    throwIfCancelled(stopToken);
    reportProgress(progress, 1);
    return {std::move(svg)};
}

} // namespace quillbrae
