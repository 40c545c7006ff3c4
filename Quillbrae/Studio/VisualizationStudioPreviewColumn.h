#pragma once

#include <QFrame>

#include <memory>

class QScrollArea;

namespace quillbrae {

class FileSaveChoosing;
class VisualizationStudioModel;
class VisualizationStudioPreviewPane;

// The studio's right-hand column: the preview pane, scrolling as one. Screen readers read it as one
// element, "Visualization preview", which says so when the charts carry labels and non-colour cues.
class VisualizationStudioPreviewColumn final : public QFrame {
    Q_OBJECT

public:
    // Exports ask `exportChooser` for their destination.
    VisualizationStudioPreviewColumn(VisualizationStudioModel& model, std::shared_ptr<FileSaveChoosing> exportChooser,
                                     QWidget* parent = nullptr);

    VisualizationStudioPreviewPane* pane() const { return pane_; }

private:
    void showAppearance();

    VisualizationStudioModel& model_;
    VisualizationStudioPreviewPane* pane_;
    QScrollArea* scroller_;
};

} // namespace quillbrae
