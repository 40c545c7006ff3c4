#pragma once

#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace quillbrae {

class CaptureRouteReviewModel;
class DropShelfStore;
class CaptureFileChoosing;
class WorkbenchNavigationModel;
class WorkbenchShellHost;
class WorkbenchWorkspaceRail;

// The workbench, the default content of the main window: the workspace rail at the left edge, a
// divider, and the content of the selected workspace, or the launch view while none is selected.
// The papers workspace is the classic main window content, hosted whole; Files & Media is built
// here; Data & Visualize comes from the host. The shell keeps no state of its own: it follows the
// navigation model's selection, and each change of it replaces the content, built anew, so a
// workspace's view state lives only while it stays selected. What lives on outside the views is the
// navigation model with its destinations, the drop-shelf store with its batch and the route review.
// It shows the content's window title on its window ("Quillbrae" when the content has none). Main
// thread only.
class WorkbenchShellView : public QWidget {
    Q_OBJECT

public:
    // The navigation model, the store and the review model must outlive the shell. Without a file
    // chooser, Files & Media asks through the system's file dialog.
    WorkbenchShellView(WorkbenchNavigationModel& navigation, DropShelfStore& dropShelfStore,
                       CaptureRouteReviewModel& routeReview, std::unique_ptr<WorkbenchShellHost> host,
                       std::shared_ptr<CaptureFileChoosing> fileChooser = {}, QWidget* parent = nullptr);
    ~WorkbenchShellView() override;

    // Selects the workspace: what the launch view's cards do.
    void open(WorkbenchWorkspace workspace);

    WorkbenchWorkspaceRail* rail() const { return rail_; }
    // The launch view or the selected workspace's content.
    QWidget* content() const { return content_; }
    // The workspace whose content shows; none while the launch view does.
    const std::optional<WorkbenchWorkspace>& shownWorkspace() const { return shownWorkspace_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSelection();
    QWidget* makeContent(const std::optional<WorkbenchWorkspace>& workspace);
    void showWindowTitle();

    WorkbenchNavigationModel& navigation_;
    DropShelfStore& dropShelfStore_;
    CaptureRouteReviewModel& routeReview_;
    std::unique_ptr<WorkbenchShellHost> host_;
    std::shared_ptr<CaptureFileChoosing> fileChooser_;
    WorkbenchWorkspaceRail* rail_ = nullptr;
    QWidget* contentArea_ = nullptr;
    QPointer<QWidget> content_;
    std::optional<WorkbenchWorkspace> shownWorkspace_;
};

} // namespace quillbrae
