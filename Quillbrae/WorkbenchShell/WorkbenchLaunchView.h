#pragma once

#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QGridLayout;

namespace quillbrae {

// The workbench's start page, shown while no workspace is selected: "What are you organizing?",
// one card per workspace, and a note on the capture layer. Pressing a card calls `open` with its
// workspace; the view itself keeps no state and changes nothing. Its window title is
// "Talvik Workbench". Main thread only.
class WorkbenchLaunchView : public QWidget {
    Q_OBJECT

public:
    explicit WorkbenchLaunchView(std::function<void(WorkbenchWorkspace)> open, QWidget* parent = nullptr);

    QAbstractButton* card(WorkbenchWorkspace workspace) const { return cards_.at(workspace); }
    // How many cards stand in one row of the grid now.
    int columnCount() const { return columns_; }
    // 240, or 300 at accessibility text sizes.
    int minimumColumnWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeCard(WorkbenchWorkspace workspace);
    QWidget* makeCaptureNote();
    void layOutCards();

    std::function<void(WorkbenchWorkspace)> open_;
    std::map<WorkbenchWorkspace, QAbstractButton*> cards_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    int columns_ = 0;
};

} // namespace quillbrae
