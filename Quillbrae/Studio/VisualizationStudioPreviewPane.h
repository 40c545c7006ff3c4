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
// rows, or the chart (or "Preview unavailable" when it cannot be drawn) with its summary, mappings,
// source line, the projected rows as a sortable table and the export panel for the same payload.
// Follows every change of the studio as it is announced. Main thread only.
class VisualizationStudioPreviewPane final : public QWidget {
    Q_OBJECT

public:
    VisualizationStudioPreviewPane(VisualizationStudioModel& model, std::shared_ptr<FileSaveChoosing> exportChooser,
                                   QWidget* parent = nullptr);

    // The chart shown, with the payload the export panel exports.
    const VisualizationStudioPreview& preview() const { return preview_; }

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    StudioContentUnavailable* needsMappings() const { return needsMappings_; }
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
    void refresh();

    VisualizationStudioModel& model_;
    VisualizationStudioPreviewBuilder builder_;
    VisualizationStudioPreview preview_;
    bool tableShown_ = false;

    QLabel* title_;
    QLabel* subtitle_;
    QStackedWidget* body_;
    StudioContentUnavailable* needsMappings_;
    QWidget* chartPreview_;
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
