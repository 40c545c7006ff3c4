#pragma once

#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QWidget>

#include <map>

class QBoxLayout;

namespace quillbrae {

class WorkbenchEntryButton;

// A read-only prototype that sets two ways of moving between the three workspaces side by side:
// A, an instrument rail beside the workspace, and B, header tabs above it. Each is a small working
// model whose buttons select a workspace and show a placeholder panel for it; the two selections
// are the lab's own, both Files & Media at first. It changes no file, starts nothing, and touches
// neither the navigation model, the drop-shelf store nor the object store. At accessibility text
// sizes the cards stack. Main thread only.
class WorkbenchShellDesignLabView : public QWidget {
    Q_OBJECT

public:
    explicit WorkbenchShellDesignLabView(QWidget* parent = nullptr);

    WorkbenchWorkspace railSelection() const { return railSelection_; }
    WorkbenchWorkspace tabSelection() const { return tabSelection_; }
    WorkbenchEntryButton* railButton(WorkbenchWorkspace workspace) const { return railButtons_.at(workspace); }
    WorkbenchEntryButton* tabButton(WorkbenchWorkspace workspace) const { return tabButtons_.at(workspace); }
    // The placeholder panels of card A and card B.
    QWidget* railPanel() const { return railPanel_; }
    QWidget* tabPanel() const { return tabPanel_; }
    // Whether card B stands beside card A (false: below it).
    bool cardsSideBySide() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* treatmentCard(const QString& title, const QString& detail, QWidget* preview);
    QWidget* instrumentRailPreview();
    QWidget* headerTabsPreview();
    WorkbenchEntryButton* workspaceButton(WorkbenchWorkspace workspace, WorkbenchWorkspace& selection, bool vertical);
    QWidget* workspaceContent();
    void showSelections();
    void applyTextSize();

    WorkbenchWorkspace railSelection_ = WorkbenchWorkspace::filesMedia;
    WorkbenchWorkspace tabSelection_ = WorkbenchWorkspace::filesMedia;
    std::map<WorkbenchWorkspace, WorkbenchEntryButton*> railButtons_;
    std::map<WorkbenchWorkspace, WorkbenchEntryButton*> tabButtons_;
    QWidget* railPanel_ = nullptr;
    QWidget* tabPanel_ = nullptr;
    QBoxLayout* cards_ = nullptr;
};

} // namespace quillbrae
