#pragma once

#include "Visualization/VisualizationComparison.h"

#include <QWidget>

#include <cstddef>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillbrae {

class StudioComboBox;
class StudioNotice;
class VisualizationStudioModel;

// One filter of the studio, edited in place: its field, its operator, its value (a text field, a
// true/false toggle, or the "Missing" button while it compares with a missing value), the
// "Missing" toggle and the remove button, with the input message of a value that does not parse
// below them. Shows nothing for a filter group from a saved chart, which it cannot edit.
class VisualizationFilterRowView final : public QWidget {
    Q_OBJECT

public:
    VisualizationFilterRowView(VisualizationStudioModel& model, std::size_t index, QWidget* parent = nullptr);

    void refresh();

    StudioComboBox* fieldPicker() const { return fieldPicker_; }
    StudioComboBox* operatorPicker() const { return operatorPicker_; }
    QLineEdit* valueField() const { return valueField_; }
    QCheckBox* valueToggle() const { return valueToggle_; }
    QPushButton* missingButton() const { return missingButton_; }
    QCheckBox* missingToggle() const { return missingToggle_; }
    QToolButton* removeButton() const { return removeButton_; }
    StudioNotice* message() const { return message_; }

private:
    VisualizationStudioModel& model_;
    std::size_t index_;
    StudioComboBox* fieldPicker_;
    StudioComboBox* operatorPicker_;
    QLineEdit* valueField_;
    QCheckBox* valueToggle_;
    QPushButton* missingButton_;
    QCheckBox* missingToggle_;
    QToolButton* removeButton_;
    StudioNotice* message_;
    std::vector<std::string> fieldNames_;
    std::vector<VisualizationComparison> operators_;
};

// The "Filter" section: a row per filter of the studio state, in order, then the row that composes
// a new filter with its "Add" button, and the message of a new value that does not parse.
class VisualizationFilterSection final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationFilterSection(VisualizationStudioModel& model, QWidget* parent = nullptr);

    const std::vector<VisualizationFilterRowView*>& rows() const { return rows_; }
    StudioComboBox* newFieldPicker() const { return newFieldPicker_; }
    StudioComboBox* newOperatorPicker() const { return newOperatorPicker_; }
    QLineEdit* newValueField() const { return newValueField_; }
    QCheckBox* newValueToggle() const { return newValueToggle_; }
    QCheckBox* newMissingToggle() const { return newMissingToggle_; }
    QPushButton* addButton() const { return addButton_; }
    StudioNotice* newFilterMessage() const { return newFilterMessage_; }

private:
    void refresh();
    void refreshNewFilterRow();

    VisualizationStudioModel& model_;
    QVBoxLayout* rowsLayout_;
    std::vector<VisualizationFilterRowView*> rows_;
    StudioComboBox* newFieldPicker_;
    StudioComboBox* newOperatorPicker_;
    QLineEdit* newValueField_;
    QCheckBox* newValueToggle_;
    QCheckBox* newMissingToggle_;
    QPushButton* addButton_;
    StudioNotice* newFilterMessage_;
    std::vector<std::string> newFieldNames_; // after "Choose"
    std::vector<VisualizationComparison> newOperators_;
};

} // namespace quillbrae
