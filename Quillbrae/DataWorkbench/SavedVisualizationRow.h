#pragma once

#include "Research/DatasetVersionEntity.h"
#include "Research/VisualizationSpecEntity.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace quillbrae {

class ResearchDataWorkbenchModel;

// One saved visualization of the project: its title, whether it is still bound to the exact
// content of its dataset version, a summary of what it charts, and the actions Open, Duplicate and
// Rename.
class SavedVisualizationRow final : public QWidget {
    Q_OBJECT

public:
    // `version` is the one the visualization is bound to. The model must outlive the row.
    SavedVisualizationRow(std::shared_ptr<VisualizationSpecEntity> visualization,
                          std::shared_ptr<DatasetVersionEntity> version, ResearchDataWorkbenchModel& model,
                          QWidget* parent = nullptr);

    QLabel& title() const { return *title_; }
    QLabel& status() const { return *status_; }
    QLabel& summary() const { return *summary_; }
    QPushButton& openButton() const { return *openButton_; }
    QToolButton& moreButton() const { return *moreButton_; }
    QMenu& moreMenu() const { return *moreMenu_; }

private:
    QLabel* title_;
    QLabel* status_;
    QLabel* summary_;
    QPushButton* openButton_;
    QToolButton* moreButton_;
    QMenu* moreMenu_;
};

} // namespace quillbrae
