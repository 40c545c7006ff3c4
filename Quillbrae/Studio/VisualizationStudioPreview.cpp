#include "Studio/VisualizationStudioPreview.h"

#include "Charts/VisualizationSVGSafetyCheck.h"
#include "Charts/VisualizationSVGWriter.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Studio/VisualizationSVGRasterizer.h"
#include "Visualization/VisualizationDataPipeline.h"

namespace quillbrae {

namespace {

// The raster equals the scene's canvas, so one unit of the scene is one pixel.
constexpr int kPreviewWidth = 960;
constexpr int kPreviewHeight = 560;

// The specification with the parts blanked that only label or colour the chart, leaving what
// decides the projected rows.
VisualizationSpec rowsKeyOf(VisualizationSpec specification)
{
    specification.palette = VisualizationPalette::singleRoot(VisualizationPaletteRoot::blue);
    specification.title.clear();
    specification.subtitle.reset();
    specification.notes.reset();
    specification.accessibility = {};
    return specification;
}

} // namespace

QImage previewImage(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance)
{
    try {
        const std::string svg = VisualizationExportService::validatedSVG(
            VisualizationRenderer::svg(VisualizationRenderer::scene(payload, appearance)));
        return VisualizationExportService::rasterizedImage(
            QByteArrayView(svg.data(), static_cast<qsizetype>(svg.size())), kPreviewWidth, kPreviewHeight, 1,
            VisualizationExportBackground::white);
    } catch (const std::exception&) {
        // The preview says it is unavailable; the export reports the same failure in its own words.
        return {};
    }
}

VisualizationStudioPreview VisualizationStudioPreviewBuilder::preview(const VisualizationStudioState& state,
                                                                      const TabularDataset& dataset,
                                                                      const std::string& datasetContentHash,
                                                                      const VisualizationRenderAppearance& appearance)
{
    std::optional<VisualizationSpec> specification;
    try {
        specification = state.makeSpecification();
    } catch (const std::exception&) {
        // Shown as the placeholder that asks for reviewed mappings; the error itself is not shown.
    }
    if (!specification) {
        shownSpecification_.reset();
        shown_ = {};
        return shown_;
    }
    const bool samePayload =
        shownSpecification_ == specification && projection_ && projection_->datasetContentHash == datasetContentHash;
    if (samePayload && shownAppearance_ == appearance)
        return shown_;

    if (!samePayload) {
        shown_.payload.reset();
        if (const auto rows = projected(*specification, dataset, datasetContentHash)) {
            try {
                shown_.payload =
                    std::make_shared<const VisualizationRendererPayload>(*specification, *rows, std::stop_token());
            } catch (const std::exception&) {
                // The mappings do not fit the projected columns: the same placeholder.
            }
        }
        shownSpecification_ = std::move(specification);
    }
    shownAppearance_ = appearance;
    shown_.image = shown_.payload ? previewImage(*shown_.payload, appearance) : QImage();
    return shown_;
}

std::shared_ptr<const TabularDataset>
VisualizationStudioPreviewBuilder::projected(const VisualizationSpec& specification, const TabularDataset& dataset,
                                             const std::string& datasetContentHash)
{
    VisualizationSpec key = rowsKeyOf(specification);
    if (projection_ && projection_->rowsKey == key && projection_->datasetContentHash == datasetContentHash)
        return projection_->rows;
    std::shared_ptr<const TabularDataset> rows;
    try {
        rows = std::make_shared<const TabularDataset>(
            VisualizationDataPipeline{}.project(dataset, datasetContentHash, specification, std::stop_token()));
    } catch (const std::exception&) {
        // The same placeholder as a specification that cannot be made.
    }
    projection_ = Projection{std::move(key), datasetContentHash, rows};
    return rows;
}

} // namespace quillbrae
