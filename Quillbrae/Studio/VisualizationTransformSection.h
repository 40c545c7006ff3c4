#pragma once

#include "Visualization/VisualizationAggregationOperation.h"
#include "Visualization/VisualizationSortDirection.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace quillbrae {

class StudioComboBox;
class StudioNotice;
class VisualizationStudioModel;

// The "Transform" section: the aggregation with its measured field and its "Group by" toggles,
// the warning of an aggregation that drops mapped fields, the sort key and its direction, and the
// row limit. Each control writes one field of the studio state; the chart specification's check
// judges the values when the chart is previewed or saved.
class VisualizationTransformSection final : public QWidget {
    Q_OBJECT

public:
    explicit VisualizationTransformSection(VisualizationStudioModel& model, QWidget* parent = nullptr);

    StudioComboBox* aggregationPicker() const { return aggregationPicker_; }
    StudioComboBox* aggregateFieldPicker() const { return aggregateFieldPicker_; }
    const std::vector<QPushButton*>& groupByToggles() const { return groupByToggles_; }
    StudioNotice* aggregationWarning() const { return aggregationWarning_; }
    StudioComboBox* sortFieldPicker() const { return sortFieldPicker_; }
    StudioComboBox* sortDirectionPicker() const { return sortDirectionPicker_; }
    QLineEdit* rowLimitField() const { return rowLimitField_; }

private:
    void refresh();
    void rebuildGroupByToggles(const std::vector<std::string>& names);
    void typeRowLimit(const QString& text);
    void showRowLimit();

    VisualizationStudioModel& model_;
    StudioComboBox* aggregationPicker_;
    StudioComboBox* aggregateFieldPicker_;
    QWidget* groupByRow_;
    std::vector<QPushButton*> groupByToggles_;
    std::vector<std::string> groupByNames_;
    StudioNotice* aggregationWarning_;
    StudioComboBox* sortFieldPicker_;
    StudioComboBox* sortDirectionPicker_;
    QLineEdit* rowLimitField_;
    std::vector<std::string> fieldNames_; // the field pickers' names, "None" first
};

} // namespace quillbrae
