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

constexpr int kChartMinimumHeight = 280;
constexpr int kChartMaximumHeight = 340;
constexpr int kUnavailableHeight = 340;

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

void VisualizationPreviewChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), image_);
}

VisualizationStudioPreviewPane::VisualizationStudioPreviewPane(VisualizationStudioModel& model,
                                                               std::shared_ptr<FileSaveChoosing> exportChooser,
                                                               QWidget* parent)
    : QWidget(parent), model_(model), title_(studioLabel(QString(), StudioTextStyle::title, this)),
      subtitle_(studioLabel(QString(), StudioTextStyle::body, this)), body_(new QStackedWidget(this)),
      needsMappings_(new StudioContentUnavailable(StudioSymbol::chartXyaxisLine, tr("Preview needs reviewed mappings"),
                                                  tr("Choose a template and all required fields."), body_)),
      chartPreview_(new QWidget(body_)), chart_(new VisualizationPreviewChart(chartPreview_)),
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
    unavailable_->setFixedHeight(kUnavailableHeight);
    for (QLabel* label : {title_, subtitle_, summary_, mappings_, source_})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* exportLayout = new QVBoxLayout(exportBox_);
    exportLayout->addWidget(exportPanel_);

    auto* previewLayout = new QVBoxLayout(chartPreview_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(12);
    previewLayout->addWidget(chart_);
    previewLayout->addWidget(unavailable_);
    previewLayout->addWidget(summary_);
    previewLayout->addWidget(mappings_);
    previewLayout->addWidget(source_);
    previewLayout->addWidget(dataTableView_);
    previewLayout->addWidget(exportBox_);
    previewLayout->addStretch(1);

    body_->addWidget(needsMappings_);
    body_->addWidget(chartPreview_);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addWidget(subtitle_);
    layout->addWidget(body_, 1);

    connect(&model_, &VisualizationStudioModel::changed, this, &VisualizationStudioPreviewPane::refresh);
    refresh();
}

void VisualizationStudioPreviewPane::refresh()
{
    if (!model_.isReady())
        return;
    const VisualizationStudioState& state = *model_.state();
    title_->setText(QString::fromStdString(state.title));
    subtitle_->setText(QString::fromStdString(state.subtitle));
    subtitle_->setVisible(!state.subtitle.empty());

    const auto previous = preview_.payload;
    preview_ = builder_.preview(state, *model_.dataset(), model_.datasetContentHash(), model_.appearance());
    if (!preview_.payload) {
        body_->setCurrentWidget(needsMappings_);
        tableShown_ = false;
        return;
    }
    body_->setCurrentWidget(chartPreview_);
    chart_->setVisible(!preview_.image.isNull());
    unavailable_->setVisible(preview_.image.isNull());
    chart_->setImage(preview_.image);

    const VisualizationSpec& specification = preview_.payload->specification();
    const QString summary = QString::fromStdString(specification.accessibility.summary);
    summary_->setText(summary);
    summary_->setAccessibleName(tr("Visualization summary: %1").arg(summary));
    mappings_->setText(mappingsLine(specification));
    // The version the chart's rows were projected from, which a failed rebinding may have left
    // behind the version picked.
    const std::shared_ptr<DatasetVersionEntity> named = model_.versionWithID(specification.datasetVersionID);
    const DatasetVersionEntity& version = named ? *named : model_.activeVersion();
    source_->setText(previewSourceLine(version, specification.datasetContentHash));

    if (!tableShown_) {
        dataTable_->resetSort();
        tableShown_ = true;
    }
    if (preview_.payload != previous)
        dataTable_->setDataset(std::shared_ptr<const TabularDataset>(preview_.payload, &preview_.payload->dataset()));
    exportPanel_->setExport(preview_.payload, state.title, exportProvenance(version), model_.appearance());
}

} // namespace quillbrae
