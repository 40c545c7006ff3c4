#pragma once

#include "WorkbenchNavigation/WorkbenchDestinations.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quillbrae {

class CaptureBatch;
class CaptureRouteReviewModel;
class CaptureRouteReviewView;
class DropShelfStore;
class CaptureFileChoosing;
class WorkbenchNavigationModel;

// The Files & Media workspace of the workbench: where the user captures a mixed batch of files and
// links in the main window (dropped on the overview, chosen in a file dialog or pasted), watches the
// capture run, sees the proposals of the current batch and opens its route review. A sidebar lists
// the overview and, while the store holds a batch, the current capture; the detail shows the
// destination the navigation model holds. It works on the one drop-shelf store of the app, so a
// batch captured here or on the drop shelf shows in both, and changes no file. Main thread only.
class FilesMediaWorkspaceView : public QWidget {
    Q_OBJECT

public:
    // The store, the navigation model and the review model (the app's one, which keeps choices for
    // as long as the app runs) must outlive the view.
    FilesMediaWorkspaceView(DropShelfStore& store, WorkbenchNavigationModel& navigation,
                            CaptureRouteReviewModel& review, std::shared_ptr<CaptureFileChoosing> fileChooser,
                            QWidget* parent = nullptr);

    // Captures the file, http and https URLs of a drop, in order, as a drop. False, with nothing
    // changed, when none is left.
    bool handleDrop(const QList<QUrl>& urls);
    // Captures what the clipboard offers as a paste; when it offers nothing the store reports
    // "Copy a file or an HTTP link, then try again.", unless a capture is running, which goes on
    // while the workspace says so itself.
    void pasteFromPasteboard();
    // Captures what the file dialog returned, unfiltered, as chosen files.
    void handleImport(const QList<QUrl>& urls);
    // Opens the file dialog, unless it is open already.
    void chooseFiles();
    // Loads the store's batch, when there is one, into the review model.
    void loadReview();
    // Opens the route review of `batch` in this workspace.
    void reviewRoutes(const CaptureBatch& batch);

    bool isChoosingFiles() const { return isChoosingFiles_; }
    // The sidebar's row of a destination; none for a capture that is not the store's current one.
    QAbstractButton* sidebarRow(const FilesMediaWorkspaceDestination& destination) const;
    // What the detail column shows now: the overview, the route review or the notice that the
    // capture is no longer available.
    QWidget* detail() const;
    QWidget* overview() const { return overview_; }
    // The route review shown, if any.
    CaptureRouteReviewView* routeReview() const;
    // The part of the overview that shows the capture's phase.
    QWidget* captureStatus() const { return status_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Overview;

    static QCoro::Task<> runFileChooser(QPointer<FilesMediaWorkspaceView> view,
                                        std::shared_ptr<CaptureFileChoosing> chooser);

    QWidget* makeSidebar();
    QWidget* makeOverview();
    QWidget* makeHeader();
    QWidget* makeDropZone();
    QWidget* makeMediaBoundary();
    QWidget* readySummary(const CaptureBatch& batch);
    void rebuildSidebarRows();
    void updateSidebarSelection();
    void rebuildStatus();
    void showDestination();
    void batchDidChange();

    DropShelfStore& store_;
    WorkbenchNavigationModel& navigation_;
    CaptureRouteReviewModel& review_;
    std::shared_ptr<CaptureFileChoosing> fileChooser_;
    bool isChoosingFiles_ = false;
    // A paste offered nothing while a capture ran; said under the capture until its phase changes.
    bool pasteRefusedDuringCapture_ = false;
    // The batch id seen last, to load the review only when it changes.
    std::optional<UUID> shownBatchID_;

    QVBoxLayout* destinationRows_ = nullptr;
    QAbstractButton* overviewRow_ = nullptr;
    QAbstractButton* currentCaptureRow_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QWidget* overview_ = nullptr;
    QWidget* otherDetail_ = nullptr;
    QWidget* status_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
};

} // namespace quillbrae
