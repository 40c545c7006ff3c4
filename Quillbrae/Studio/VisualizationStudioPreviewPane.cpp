/*
 * Shows the preview builder's result in the studio's preview column. refresh() runs on each change
 * of the model: it sets the title and subtitle, then hands the builder the state, dataset, content
 * hash, appearance and, once the table holds rows, its sort column. The builder's changed signal
 * runs showPreview(). That picks one of the stacked body's three pages and, for a payload not
 * shown before, gives its rows to the data table. shownPayload_ and tableShown_ carry from one
 * call to the next the payload last shown and whether the table's sort should be kept.
 */
#include "Studio/VisualizationStudioPreviewPane.h"

#include "Studio/StudioControls.h"
#include "Studio/VisualizationDataTable.h"
#include "Studio/VisualizationDatasetProvenance.h"
#include "Studio/VisualizationStudioExportPanel.h"
#include "Studio/VisualizationStudioModel.h"

#include <QGroupBox>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillbrae {

namespace {

// The chart stretches between these two heights; the unavailable box is fixed at the chart's
// maximum.
constexpr int kChartMinimumHeight = 280;
constexpr int kChartMaximumHeight = 340;
constexpr int kUnavailableHeight = 340;

// Writes each mapping as "channel is field" in the order the specification's mappings iterate,
// joined by commas, e.g. "Mappings: color is openAccess, x is venue, y is citations". With no
// mappings the line is "Mappings: " alone.
QString mappingsLine(const VisualizationSpec& specification)
{
    QStringList mappings;
    for (const VisualizationMapping& mapping : specification.mappings)
        mappings << VisualizationStudioPreviewPane::tr("%1 is %2")
                        .arg(QString::fromUtf8(rawValue(mapping.channel)), QString::fromStdString(mapping.field));
    return VisualizationStudioPreviewPane::tr("Mappings: %1").arg(mappings.join(QStringLiteral(", ")));
}

} // namespace

VisualizationPreviewChart::VisualizationPreviewChart(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(kChartMinimumHeight);
    setMaximumHeight(kChartMaximumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VisualizationPreviewChart::setImage(QImage image)
{
    image_ = std::move(image);
    update();
}

// The white fill shows under any transparent part of the image, and alone when the image is null.
// The image is drawn into the whole rect, so it is scaled to the widget's size without keeping its
// proportions.
void VisualizationPreviewChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), image_);
}

// Members are made in the header's declaration order, not this list's. Each widget whose parent is
// another member therefore needs that member declared earlier: body_ before its pages,
// chartPreview_ before the widgets it holds, dataTable_ before its view, and exportBox_ before the
// export panel.
VisualizationStudioPreviewPane::VisualizationStudioPreviewPane(VisualizationStudioModel& model,
                                                               std::shared_ptr<FileSaveChoosing> exportChooser,
                                                               QWidget* parent)
    : QWidget(parent), model_(model), builder_(new VisualizationStudioPreviewBuilder(this)),
      title_(studioLabel(QString(), StudioTextStyle::title, this)),
      subtitle_(studioLabel(QString(), StudioTextStyle::body, this)), body_(new QStackedWidget(this)),
      needsMappings_(new StudioContentUnavailable(StudioSymbol::chartXyaxisLine, tr("Preview needs reviewed mappings"),
                                                  tr("Choose a template and all required fields."), body_)),
      drawingFirst_(new StudioContentUnavailable(StudioSymbol::arrowTriangle2Circlepath, tr("Drawing the preview"),
                                                 tr("Large tables take a moment."), body_)),
      chartPreview_(new QWidget(body_)),
      updating_(studioLabel(tr("Updating the preview…"), StudioTextStyle::caption, chartPreview_)),
      chart_(new VisualizationPreviewChart(chartPreview_)),
      unavailable_(new StudioContentUnavailable(
          StudioSymbol::chartBar, tr("Preview unavailable"),
          tr("The visualization can still be exported after reviewing its mappings."), chartPreview_)),
      summary_(studioLabel(QString(), StudioTextStyle::headline, chartPreview_)),
      mappings_(studioLabel(QString(), StudioTextStyle::body, chartPreview_)),
      source_(studioLabel(QString(), StudioTextStyle::caption, chartPreview_)),
      dataTable_(new VisualizationDataTable(this)),
      dataTableView_(new VisualizationDataTableView(*dataTable_, chartPreview_)),
      exportBox_(new QGroupBox(tr("Export"), chartPreview_)),
      exportPanel_(new VisualizationStudioExportPanel(model.exportController(), std::move(exportChooser), exportBox_))
{
    useSecondaryColour(*subtitle_);
    useSecondaryColour(*source_);
    useSecondaryColour(*updating_);
    updating_->hide();
    unavailable_->setFixedHeight(kUnavailableHeight);
    for (QLabel* label : {title_, subtitle_, summary_, mappings_, source_})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* exportLayout = new QVBoxLayout(exportBox_);
    exportLayout->addWidget(exportPanel_);

    auto* previewLayout = new QVBoxLayout(chartPreview_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(12);
    previewLayout->addWidget(updating_);
    previewLayout->addWidget(chart_);
    previewLayout->addWidget(unavailable_);
    previewLayout->addWidget(summary_);
    previewLayout->addWidget(mappings_);
    previewLayout->addWidget(source_);
    previewLayout->addWidget(dataTableView_);
    previewLayout->addWidget(exportBox_);
    previewLayout->addStretch(1);

    body_->addWidget(needsMappings_);
    body_->addWidget(drawingFirst_);
    body_->addWidget(chartPreview_);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addWidget(subtitle_);
    layout->addWidget(body_, 1);

    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationStudioPreviewPane::refresh);
    connect(builder_, &VisualizationStudioPreviewBuilder::changed, this, &VisualizationStudioPreviewPane::showPreview);
    // Asks for the first preview at once; with a model not ready yet, its first changed signal
    // does it instead.
    refresh();
}

void VisualizationStudioPreviewPane::refresh()
{
    // A model that is not ready has no state or dataset to read, so the pane keeps what it shows
    // until the next change.
    if (!model_.isReady())
        return;
    const VisualizationStudioState& state = *model_.state();
    title_->setText(QString::fromStdString(state.title));
    subtitle_->setText(QString::fromStdString(state.subtitle));
    // Only an empty subtitle hides the label; a subtitle of blanks is shown.
    subtitle_->setVisible(!state.subtitle.empty());
    // The sort column goes to the builder only while the table holds rows, so new rows are ranked
    // by the sort the user sees. A table that starts over starts unsorted.
    builder_->update(state, *model_.dataset(), model_.datasetContentHash(), model_.appearance(),
                     tableShown_ ? dataTable_->sortColumn() : std::nullopt);
}

void VisualizationStudioPreviewPane::showPreview()
{
    const VisualizationStudioPreview& preview = builder_->shown();
    // The updating line shows only over a chart that is on screen while a newer state is being
    // drawn.
    updating_->setVisible(builder_->isDrawing() && preview.payload);
    if (!preview.payload) {
        // With no payload, the busy page shows while a state is drawn with no chart before it, and
        // the request for mappings shows otherwise. Only the second case clears tableShown_, so
        // the next chart starts the table unsorted.
        body_->setCurrentWidget(builder_->isDrawing() ? drawingFirst_ : needsMappings_);
        if (!builder_->isDrawing())
            tableShown_ = false;
        // Forgetting the payload makes the next one count as new, so the table takes its rows.
        shownPayload_.reset();
        return;
    }
    // Pointers are compared: the builder keeps the payload when only the appearance changes, so
    // the same pointer means the same rows, and the table is left alone.
    const bool newChart = preview.payload != shownPayload_;
    shownPayload_ = preview.payload;
    body_->setCurrentWidget(chartPreview_);
    chart_->setVisible(!preview.image.isNull());
    unavailable_->setVisible(preview.image.isNull());
    unavailable_->setDescription(preview.unavailableReason);
    chart_->setImage(preview.image);

    const VisualizationSpec& specification = preview.payload->specification();
    const QString summary = QString::fromStdString(specification.accessibility.summary);
    summary_->setText(summary);
    summary_->setAccessibleName(tr("Visualization summary: %1").arg(summary));
    mappings_->setText(mappingsLine(specification));
    // The version the chart's rows were projected from, which a failed rebinding may have left
    // behind the version picked.
    const std::shared_ptr<DatasetVersionEntity> named = model_.versionWithID(specification.datasetVersionID);
    const DatasetVersionEntity& version = named ? *named : model_.activeVersion();
    source_->setText(previewSourceLine(version, specification.datasetContentHash));

    // The export panel gets the payload and appearance on every call, so a change of appearance
    // alone still reaches the export.
    exportPanel_->setExport(preview.payload, specification.title, exportProvenance(version), preview.appearance);
    if (!newChart)
        return;
    // Shares ownership with the payload while pointing at its dataset, so the table keeps the rows
    // alive without a copy.
    std::shared_ptr<const TabularDataset> rows(preview.payload, &preview.payload->dataset());
    // A table already showing rows keeps its sort and takes the ranks made with the drawing.
    // Otherwise it starts unsorted, and later refreshes pass its sort column.
    if (tableShown_) {
        dataTable_->setDataset(std::move(rows), preview.tableRanks);
    } else {
        dataTable_->showUnsorted(std::move(rows));
        tableShown_ = true;
    }
    // An export that failed on the chart before says nothing about this one.
    if (!preview.image.isNull())
        exportPanel_->dismissFailure();
}

} // namespace quillbrae
