#pragma once

#include "Charts/VisualizationRenderAppearance.h"
#include "Charts/VisualizationRendererPayload.h"
#include "Studio/VisualizationDataTable.h"
#include "Studio/VisualizationStudioState.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace quillbrae {

// The chart of the studio's preview: the payload the preview and the export panel share, and the
// image drawn from it.
struct VisualizationStudioPreview {
    // None when the state makes no chart of the rows: no template, no rows, a specification that
    // does not validate, or a projection or payload that fails.
    std::shared_ptr<const VisualizationRendererPayload> payload;
    // Null when the chart could not be drawn; `unavailableReason` then says why and what to do.
    QImage image;
    QString unavailableReason;
    // What the image was drawn for, which an export of the payload takes too.
    VisualizationRenderAppearance appearance;
    // The payload's rows ranked by the column the data table was sorted by when the drawing began,
    // made with the drawing, so that showing the new rows sorted collates nothing on the main
    // thread. None when the table was not sorted, or the payload is the one shown before.
    std::optional<VisualizationDataTable::ColumnRanks> tableRanks;
};

// The preview's image of a payload: the scene for the appearance painted directly at 960 by 560
// pixels on white, as the PNG export paints it, of the marks VisualizationPreviewMarks keeps, which
// look the same at a fraction of the cost where marks are far more numerous than pixels. Throws the scene builder's
// errors, VisualizationExportError and CancellationError. Any thread.
QImage previewImage(const VisualizationRendererPayload& payload, const VisualizationRenderAppearance& appearance,
                    const std::stop_token& stopToken);

// Keeps the studio's preview up to date with its state, drawing it on the thread pool so that the
// window never waits for a large table: the projection of the rows, the payload and the image, and
// new rows ranked for the data table.
// A state that makes no specification is shown at once. A newer state stops the drawing of an
// older one, whose result is never shown. The last projection is kept: a change of the texts alone
// (title, notes, summary, palette) projects no rows again, and one of the appearance keeps the
// payload too. The dataset is
// named by its content hash, proven when its rows were loaded, so rows are never hashed here.
// Lives on the main thread.
class VisualizationStudioPreviewBuilder final : public QObject {
    Q_OBJECT

public:
    explicit VisualizationStudioPreviewBuilder(QObject* parent = nullptr);
    ~VisualizationStudioPreviewBuilder() override;

    // Brings the preview to this state, at once or once drawn; nothing happens when it already
    // shows it or is drawing it. A drawing of new rows ranks them by the table's sort column too.
    void update(const VisualizationStudioState& state, const TabularDataset& dataset,
                const std::string& datasetContentHash, const VisualizationRenderAppearance& appearance,
                std::optional<int> tableSortColumn = std::nullopt);

    // The preview shown: the last one drawn for the latest state, or the one before it while that
    // is being drawn.
    const VisualizationStudioPreview& shown() const { return shown_; }
    // A state is being drawn and not shown yet.
    bool isDrawing() const { return drawing_.has_value(); }

signals:
    // shown() or isDrawing() changed.
    void changed();

private:
    // What decides the preview, compared to tell whether a state needs drawing.
    struct Inputs {
        VisualizationSpec specification;
        std::string datasetContentHash;
        VisualizationRenderAppearance appearance;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    struct Projection {
        VisualizationSpec rowsKey; // the specification without what does not change the rows
        std::string datasetContentHash;
        std::shared_ptr<const TabularDataset> rows; // none: the pipeline failed
        // The last payload made of the rows, kept for a drawing of the same specification in
        // another appearance.
        std::shared_ptr<const VisualizationRendererPayload> payload;
    };
    struct Drawn {
        VisualizationStudioPreview preview;
        Projection projection;
    };
    struct Drawing {
        Inputs inputs;
        std::stop_source stop;
    };
    // The rows drawings read, named by their content hash.
    struct Rows {
        std::string contentHash;
        TabularDataset dataset;
    };

    static Drawn draw(const Inputs& inputs, const TabularDataset& dataset, std::optional<Projection> projection,
                      std::optional<int> tableSortColumn, const std::stop_token& stopToken);
    void show(VisualizationStudioPreview preview, std::optional<Inputs> inputs);

    std::optional<Inputs> shownInputs_;
    VisualizationStudioPreview shown_;
    std::optional<Projection> projection_;
    std::optional<Drawing> drawing_;
    std::shared_ptr<const Rows> rows_;
    // Counts the drawings started; a drawing whose number is not the latest is dropped.
    std::uint64_t latest_ = 0;
};

} // namespace quillbrae
