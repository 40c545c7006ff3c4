#pragma once

#include <QWidget>

class QLineEdit;

namespace quillbrae {

class GrowingTextEdit;
class StudioComboBox;
class VisualizationStudioModel;

// The "Presentation" section: the chart's title, subtitle, notes and accessible summary, each
// stored as typed, and its colour palette.
class VisualizationPresentationSection final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationPresentationSection(VisualizationStudioModel& model, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* subtitleField() const { return subtitleField_; }
    GrowingTextEdit* notesField() const { return notesField_; }
    GrowingTextEdit* summaryField() const { return summaryField_; }
    StudioComboBox* palettePicker() const { return palettePicker_; }

private:
    void refresh();

    VisualizationStudioModel& model_;
    QLineEdit* titleField_;
    QLineEdit* subtitleField_;
    GrowingTextEdit* notesField_;
    GrowingTextEdit* summaryField_;
    StudioComboBox* palettePicker_;
};

} // namespace quillbrae
