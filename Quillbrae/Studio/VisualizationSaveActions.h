#pragma once

#include <QWidget>

class QPushButton;

namespace quillbrae {

class VisualizationStudioModel;

// The last row of the studio's editor: the save button (Ctrl+S), titled after what it will do and
// disabled while the edit has a known defect, and "Cancel", which leaves without storing anything.
class VisualizationSaveActions final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationSaveActions(VisualizationStudioModel& model, QWidget* parent = nullptr);

    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

signals:
    void cancelled();

private:
    void refresh();

    VisualizationStudioModel& model_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};

} // namespace quillbrae
