#include "Studio/VisualizationStudioPreview.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationPreviewScene.h"
#include "Charts/VisualizationSceneBuilder.h"
#include "Foundation/OffMainThread.h"
#include "Platform/Cancellation.h"
#include "Studio/ProductionVisualizationExportEncoder.h"
#include "Studio/VisualizationExportFailureDescription.h"
#include "Visualization/VisualizationDataPipeline.h"

#include <QPainter>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <future>
#include <vector>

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

// A scene of fewer marks is painted in one go.
constexpr std::size_t kMarksOfOneLayer = 4096;

// The preview's canvas in one colour.
QImage canvas(Qt::GlobalColor colour)
{
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
    image.fill(colour);
    return image;
}

} // namespace

QImage previewImage(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance,
                    const std::stop_token& stopToken)
{
    // Marks far more numerous than pixels are painted as the user sees them, at a fraction of the
    // cost; an export paints every one.
    const VisualizationScene scene = VisualizationRenderer::previewScene(payload, appearance);
    QImage image = canvas(Qt::white);
    // A large scene is painted in layers, one run of marks on each, side by side, and the layers laid
    // over each other in order: one mark over another gives the same picture either way.
    const std::size_t markCount = scene.marks.size();
    // One core is left to the window's own thread, which must keep turning meanwhile.
    const std::size_t layerCount = std::clamp<std::size_t>(
        markCount / kMarksOfOneLayer, 1, static_cast<std::size_t>(std::max(1, QThread::idealThreadCount() - 1)));
    if (layerCount == 1) {
        QPainter painter;
        if (!painter.begin(&image))
            throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
        ProductionVisualizationExportEncoder::drawScene(scene, painter, kPreviewWidth, kPreviewHeight, {}, stopToken);
        return image;
    }
    std::vector<std::future<QImage>> layers;
    for (std::size_t layer = 0; layer < layerCount; ++layer) {
        const std::size_t first = markCount * layer / layerCount;
        const std::size_t last = markCount * (layer + 1) / layerCount;
        layers.push_back(std::async(std::launch::async, [&scene, first, last, &stopToken] {
            QImage painted = canvas(Qt::transparent);
            QPainter painter;
            if (!painter.begin(&painted))
                throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
            ProductionVisualizationExportEncoder::drawMarks(scene, first, last, painter, kPreviewWidth, kPreviewHeight,
                                                            {}, stopToken);
            return painted;
        }));
    }
    QPainter painter;
    if (!painter.begin(&image))
        throw VisualizationExportError(VisualizationExportError::Kind::renderingFailed);
    for (std::future<QImage>& layer : layers)
        painter.drawImage(0, 0, layer.get());
    return image;
}

VisualizationStudioPreviewBuilder::VisualizationStudioPreviewBuilder(QObject* parent) : QObject(parent)
{
}

VisualizationStudioPreviewBuilder::~VisualizationStudioPreviewBuilder()
{
    if (drawing_)
        drawing_->stop.request_stop();
}

void VisualizationStudioPreviewBuilder::update(const VisualizationStudioState& state, const TabularDataset& dataset,
                                               const std::string& datasetContentHash,
                                               const VisualizationRenderAppearance& appearance,
                                               std::optional<int> tableSortColumn)
{
    std::optional<VisualizationSpec> specification;
    try {
        specification = state.makeSpecification();
    } catch (const std::exception&) {
        // Shown as the placeholder that asks for reviewed mappings; the error itself is not shown.
    }
    if (!specification) {
        show({}, std::nullopt);
        return;
    }
    Inputs inputs{std::move(*specification), datasetContentHash, appearance};
    if (drawing_ && drawing_->inputs == inputs)
        return;
    if (shownInputs_ == inputs) {
        // Back to what is shown: a drawing of anything else is not wanted any more.
        if (drawing_) {
            drawing_->stop.request_stop();
            drawing_.reset();
            emit changed();
        }
        return;
    }
    if (drawing_)
        drawing_->stop.request_stop();
    drawing_.emplace(Drawing{inputs, {}});
    const std::uint64_t number = ++latest_;
    emit changed();

    // The drawing reads copies only: the rows are shared, never changed, between threads. They are
    // copied once per content, not on every change of the state, as a copy of a large table would
    // hold up the window.
    if (!rows_ || rows_->contentHash != datasetContentHash)
        rows_ = std::make_shared<const Rows>(Rows{datasetContentHash, dataset});
    [](QPointer<VisualizationStudioPreviewBuilder> self, std::uint64_t number, Inputs inputs,
       std::shared_ptr<const Rows> rows, std::optional<Projection> projection, std::optional<int> tableSortColumn,
       std::stop_token stopToken) -> QCoro::Task<> {
        std::optional<Drawn> drawn;
        try {
            auto work = [&inputs, &rows, &projection, tableSortColumn, stopToken] {
                return draw(inputs, rows->dataset, std::move(projection), tableSortColumn, stopToken);
            };
            drawn = co_await offMainThread(std::move(work));
        } catch (const CancellationError&) {
            // A newer state took its place.
            co_return;
        }
        if (!self || self->latest_ != number)
            co_return;
        self->projection_ = std::move(drawn->projection);
        self->show(std::move(drawn->preview), std::move(inputs));
    }(QPointer(this), number, inputs, rows_, projection_, tableSortColumn, drawing_->stop.get_token());
}

VisualizationStudioPreviewBuilder::Drawn VisualizationStudioPreviewBuilder::draw(const Inputs& inputs,
                                                                                 const TabularDataset& dataset,
                                                                                 std::optional<Projection> projection,
                                                                                 std::optional<int> tableSortColumn,
                                                                                 const std::stop_token& stopToken)
{
    VisualizationSpec key = rowsKeyOf(inputs.specification);
    const bool projected =
        projection && projection->rowsKey == key && projection->datasetContentHash == inputs.datasetContentHash;
    Drawn drawn{.preview = {},
                .projection = projected ? std::move(*projection)
                                        : Projection{std::move(key), inputs.datasetContentHash, nullptr, nullptr}};
    if (!projected) {
        try {
            drawn.projection.rows = std::make_shared<const TabularDataset>(VisualizationDataPipeline{}.project(
                dataset, inputs.datasetContentHash, inputs.specification, stopToken));
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            // The same placeholder as a specification that cannot be made.
        }
    }
    if (!drawn.projection.rows)
        return drawn;
    drawn.preview.appearance = inputs.appearance;
    std::future<VisualizationDataTable::ColumnRanks> tableRanks;
    if (drawn.projection.payload && drawn.projection.payload->specification() == inputs.specification) {
        drawn.preview.payload = drawn.projection.payload;
    } else {
        try {
            drawn.preview.payload =
                std::make_shared<const VisualizationRendererPayload>(inputs.specification, *drawn.projection.rows);
        } catch (const std::exception&) {
            // The mappings do not fit the projected columns: the same placeholder.
            return drawn;
        }
        drawn.projection.payload = drawn.preview.payload;
        // New rows for the table, ranked while the chart is painted.
        if (tableSortColumn && *tableSortColumn < static_cast<int>(drawn.preview.payload->dataset().columns().size()))
            tableRanks = std::async(std::launch::async, [payload = drawn.preview.payload, column = *tableSortColumn] {
                return VisualizationDataTable::ranksOf(payload->dataset(), column);
            });
    }
    try {
        drawn.preview.image = previewImage(*drawn.preview.payload, inputs.appearance, stopToken);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& failure) {
        // The export of this payload would fail alike, and says so in the same words.
        drawn.preview.unavailableReason = exportFailureDescription(failure);
    }
    if (tableRanks.valid())
        drawn.preview.tableRanks = tableRanks.get();
    return drawn;
}

void VisualizationStudioPreviewBuilder::show(VisualizationStudioPreview preview, std::optional<Inputs> inputs)
{
    if (!drawing_ && !inputs && !shownInputs_ && !shown_.payload)
        return; // the placeholder is shown already
    if (drawing_) {
        drawing_->stop.request_stop();
        drawing_.reset();
    }
    // A newer drawing, if any, is dropped when it ends.
    ++latest_;
    shown_ = std::move(preview);
    shownInputs_ = std::move(inputs);
    emit changed();
}

} // namespace quillbrae
