#pragma once

#include "Charts/VisualizationRenderAppearance.h"
#include "Charts/VisualizationRendererPayload.h"
#include "Studio/VisualizationStudioState.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

namespace quillbrae {

// The chart of the studio's preview: the payload the preview and the export panel share, and the
// image drawn from it.
struct VisualizationStudioPreview {
    // None when the state makes no chart of the rows: no template, no rows, a specification that
    // does not validate, or a projection or payload that fails.
    std::shared_ptr<const VisualizationRendererPayload> payload;
    // Null when the chart could not be drawn: the scene, the safety check or the rasteriser failed.
    QImage image;
};

// The preview's image of a payload: the scene for the appearance, written as SVG, passed through
// the safety check and rasterised at 960 by 560 pixels on white. A null image for any failure.
QImage previewImage(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance);

// Turns the studio's state into its preview, keeping the last projection, payload and image: a
// redraw that changes nothing the chart depends on reuses them, and a change of the texts alone
// (title, notes, summary, palette) projects no rows again. The dataset is named by its content
// hash, proven when its rows were loaded, so rows are never hashed here. Main thread only.
class VisualizationStudioPreviewBuilder {
public:
    VisualizationStudioPreview preview(const VisualizationStudioState& state, const TabularDataset& dataset,
                                       const std::string& datasetContentHash,
                                       const VisualizationRenderAppearance& appearance);

private:
    struct Projection {
        VisualizationSpec rowsKey; // the specification without what does not change the rows
        std::string datasetContentHash;
        std::shared_ptr<const TabularDataset> rows; // none: the pipeline failed
    };

    std::shared_ptr<const TabularDataset> projected(const VisualizationSpec& specification,
                                                    const TabularDataset& dataset,
                                                    const std::string& datasetContentHash);

    std::optional<Projection> projection_;
    std::optional<VisualizationSpec> shownSpecification_;
    std::optional<VisualizationRenderAppearance> shownAppearance_;
    VisualizationStudioPreview shown_;
};

} // namespace quillbrae
