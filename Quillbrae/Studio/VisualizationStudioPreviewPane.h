#pragma once

#include "Studio/VisualizationStudioPreview.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QStackedWidget;

namespace quillbrae {

class FileSaveChoosing;
class StudioContentUnavailable;
class VisualizationDataTable;
class VisualizationDataTableView;
class VisualizationStudioExportPanel;
class VisualizationStudioModel;

// The preview's chart: the image stretched over the whole widget, its proportions not kept, on
// white. Screen readers read the summary under it instead.
class VisualizationPreviewChart final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationPreviewChart(QWidget* parent = nullptr);

    void setImage(QImage image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// What the studio's preview column shows for the current state: the title, the subtitle when there
// is one, and then either "Preview needs reviewed mappings" when the state makes no chart of the
// rows, or the chart (or "Preview unavailable" with the reason when it cannot be drawn) with its
// summary, mappings, source line, the projected rows as a sortable table and the export panel for
// the same payload. Follows every change of the studio as it is announced; the chart is drawn off
// the main thread, and while it is, the chart before it stays with a line saying that it is being
// updated ("Drawing the preview" alone before the first). Main thread only.
class VisualizationStudioPreviewPane final : public QWidget {
    Q_OBJECT

public:
    VisualizationStudioPreviewPane(VisualizationStudioModel& model, std::shared_ptr<FileSaveChoosing> exportChooser,
                                   QWidget* parent = nullptr);

    // The chart shown, with the payload the export panel exports.
    const VisualizationStudioPreview& preview() const { return builder_->shown(); }
    // The chart of the latest state is being drawn.
    bool isDrawing() const { return builder_->isDrawing(); }
    VisualizationStudioPreviewBuilder& builder() const { return *builder_; }

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    StudioContentUnavailable* needsMappings() const { return needsMappings_; }
    QWidget* drawingFirst() const { return drawingFirst_; } // the busy page before the first chart
    QLabel* updating() const { return updating_; } // over a chart while the next one is drawn
    QWidget* chartPreview() const { return chartPreview_; } // the full preview below the titles
    VisualizationPreviewChart* chart() const { return chart_; }
    StudioContentUnavailable* unavailable() const { return unavailable_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* mappingsLabel() const { return mappings_; }
    QLabel* sourceLabel() const { return source_; }
    VisualizationDataTable* dataTable() const { return dataTable_; }
    VisualizationDataTableView* dataTableView() const { return dataTableView_; }
    QGroupBox* exportBox() const { return exportBox_; }
    VisualizationStudioExportPanel* exportPanel() const { return exportPanel_; }

private:
    // Asks for the preview of the studio's current state.
    void refresh();
    // Shows the builder's preview.
    void showPreview();

    VisualizationStudioModel& model_;
    VisualizationStudioPreviewBuilder* builder_;
    std::shared_ptr<const VisualizationRendererPayload> shownPayload_;
    bool tableShown_ = false;

    QLabel* title_;
    QLabel* subtitle_;
    QStackedWidget* body_;
    StudioContentUnavailable* needsMappings_;
    QWidget* drawingFirst_;
    QWidget* chartPreview_;
    QLabel* updating_;
    VisualizationPreviewChart* chart_;
    StudioContentUnavailable* unavailable_;
    QLabel* summary_;
    QLabel* mappings_;
    QLabel* source_;
    VisualizationDataTable* dataTable_;
    VisualizationDataTableView* dataTableView_;
    QGroupBox* exportBox_;
    VisualizationStudioExportPanel* exportPanel_;
};

} // namespace quillbrae
