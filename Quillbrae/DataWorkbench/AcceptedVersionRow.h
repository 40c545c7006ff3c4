#pragma once

#include "Research/DatasetVersionEntity.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillbrae {

class ResearchDataWorkbenchModel;

// One accepted dataset version in the workbench's list: its comparison choice, its dataset's name
// with its number of rows and version, and the actions Analyze (a local profile) and Visualize.
class AcceptedVersionRow final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the row.
    AcceptedVersionRow(std::shared_ptr<DatasetVersionEntity> version, ResearchDataWorkbenchModel& model,
                       QWidget* parent = nullptr);

    const std::shared_ptr<DatasetVersionEntity>& version() const { return version_; }

    // Shows the model's comparison choice and profile state again.
    void refresh();

    QCheckBox& comparisonToggle() const { return *comparisonToggle_; }
    QLabel& title() const { return *title_; }
    QLabel& caption() const { return *caption_; }
    QPushButton& analyzeButton() const { return *analyzeButton_; }
    QPushButton& visualizeButton() const { return *visualizeButton_; }

private:
    std::shared_ptr<DatasetVersionEntity> version_;
    ResearchDataWorkbenchModel& model_;
    QCheckBox* comparisonToggle_;
    QLabel* title_;
    QLabel* caption_;
    QPushButton* analyzeButton_;
    QPushButton* visualizeButton_;
};

} // namespace quillbrae
