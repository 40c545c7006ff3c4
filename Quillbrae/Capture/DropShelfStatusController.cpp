/*
 * Puts the drop shelf on the desktop and carries its panel's behaviour. installStatusItem builds
 * the popover's panel and the drop window once a store is installed, and adds the tray icon
 * whenever a tray exists. Clicks on the icon or drop window, and showShelf, open the popover for a
 * click; a hovering drag or a drop opens it for a drag. presentationReason_, panelIsDropTargeted_
 * and dragCommitted_ decide whether the delayed dismiss job closes a drag-opened panel, and
 * popoverDidClose clears all three on every hide. The user's closing of the drop window is kept in
 * defaults until showShelf clears it.
 */
#include "Capture/DropShelfStatusController.h"

#include "Capture/CaptureFileDialogChooser.h"
#include "Capture/CaptureURL.h"
#include "Capture/DropShelfDesignLabView.h"
#include "Capture/DropShelfIcon.h"
#include "Capture/DropShelfPanelView.h"
#include "Capture/DropShelfPopover.h"
#include "Capture/DropShelfStatusDropView.h"
#include "Capture/DropShelfStore.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QWindow>

namespace quillbrae {
namespace {

constexpr QSize kDesignLabSize(1040, 720);
// The drop window's distance from the screen's corner.
constexpr int kDropViewMargin = 24;

// A one-pixel rectangle at the pointer, used as the anchor when no better geometry is known.
QRect pointerAnchor()
{
    return {QCursor::pos(), QSize(1, 1)};
}

} // namespace

DropShelfStatusController::DropShelfStatusController(QSettings& defaults, QObject* parent)
    : DropShelfStatusController(timerDelayedJobs(), std::make_shared<CaptureFileDialogChooser>(), &defaults, parent)
{
}

DropShelfStatusController::DropShelfStatusController(const DelayedJobFactory& jobs,
                                                     std::shared_ptr<CaptureFileChoosing> fileChooser,
                                                     QSettings* defaults, QObject* parent)
    : QObject(parent), jobs_(jobs), fileChooser_(std::move(fileChooser)), defaults_(defaults),
      popover_(std::make_unique<DropShelfPopover>()), dismissJob_(jobs(dragDismissDelay))
{
    // Every hide, the popup's own click-away close included, resets the presentation state through
    // popoverDidClose.
    connect(popover_.get(), &DropShelfPopover::closed, this, &DropShelfStatusController::popoverDidClose);
}

DropShelfStatusController::~DropShelfStatusController()
{
    // The popup may still be closing while the members it would report to are destroyed.
    disconnect(popover_.get(), nullptr, this, nullptr);
}

void DropShelfStatusController::install(DropShelfStore& store, WorkbenchNavigationModel& navigation)
{
    store_ = &store;
    navigation_ = &navigation;
}

DropShelfStore* DropShelfStatusController::store() const
{
    return store_;
}

WorkbenchNavigationModel* DropShelfStatusController::navigation() const
{
    return navigation_;
}

void DropShelfStatusController::installStatusItem()
{
    // Without a store no panel can be built; a later call after install does the work.
    if (!store_)
        return;
    // dropView_ serves as the built-once flag for both the panel and the drop window.
    if (!dropView_) {
        configurePopoverContent();
        buildDropView();
    }
    // Checked on each call, so the icon is added once a tray becomes available.
    if (!statusItem_ && QSystemTrayIcon::isSystemTrayAvailable())
        addStatusIcon();
}

void DropShelfStatusController::configurePopoverContent()
{
    DropShelfPanelView::HostCallbacks callbacks;
    callbacks.onDrop = [this](const QList<QUrl>& urls) { handleDrop(urls); };
    callbacks.onOpenWorkbench = [this] { openWorkbench(); };
    callbacks.onOpenDesignLab = [this] { openDesignLab(); };
    callbacks.onDropTargetedChange = [this](bool targeted) { setPanelDropTargeted(targeted); };
    // A popup closes at the first click elsewhere, the file dialog's included: it steps aside for
    // the dialog and comes back once the dialog has closed.
    callbacks.onChoosingFilesChange = [this](bool choosing) {
        if (choosing) {
            // Closing hides the popover, which runs popoverDidClose and clears the drag state
            // before the dialog opens.
            reopenAfterFileDialog_ = popover_->isVisible();
            popover_->close();
        } else if (std::exchange(reopenAfterFileDialog_, false)) {
            // std::exchange clears the flag, so the panel is reopened only once, as a click, at
            // the anchor it last had.
            showPopover(PresentationReason::click, popover_->anchor());
        }
    };
    popover_->setContent(new DropShelfPanelView(*store_, std::move(callbacks), fileChooser_));
}

void DropShelfStatusController::buildDropView()
{
    dropView_ = std::make_unique<DropShelfStatusDropView>(jobs_);
    dropView_->onClick = [this] {
        if (popover_->isVisible())
            popover_->close();
        else
            showPopover(PresentationReason::click, dropViewAnchor());
    };
    // A hover reveal is the drag case that scheduleDragDismiss may undo.
    dropView_->onHoverReveal = [this] { showPopover(PresentationReason::drag, dropViewAnchor()); };
    dropView_->onDragExit = [this] { scheduleDragDismiss(); };
    // The accent follows the drag. Leaving the window without a drop starts the delayed dismissal.
    dropView_->onTargetedChange = [this](bool targeted) {
        dropView_->setAccentTint(targeted);
        if (!targeted)
            scheduleDragDismiss();
    };
    dropView_->onDrop = [this](const QList<QUrl>& urls) { handleDrop(urls); };
    dropView_->onClose = [this] {
        if (defaults_)
            defaults_->setValue(dropWindowClosedKey, true);
    };

    // Where status areas usually are: the top right corner of the screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Top right of the primary screen: available right edge 1919 with a 120-wide window gives x =
    // 1920 − 24 − 120 = 1776.
    dropView_->move(available.right() + 1 - kDropViewMargin - dropView_->width(), available.top() + kDropViewMargin);
    if (!defaults_ || !defaults_->value(dropWindowClosedKey, false).toBool())
        dropView_->show();
}

void DropShelfStatusController::addStatusIcon()
{
    statusItem_ = std::make_unique<QSystemTrayIcon>(dropShelfIcon());
    // The status area takes no drags here; the drop window does.
    statusItem_->setToolTip(tr("Talvik Drop Shelf. Click to open the shelf."));
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePopover();
    });
    statusItem_->show();
}

QRect DropShelfStatusController::statusItemAnchor() const
{
    // The tray may report an invalid (empty) geometry; the pointer is used instead.
    const QRect geometry = statusItem_ ? statusItem_->geometry() : QRect();
    return geometry.isValid() ? geometry : pointerAnchor();
}

QRect DropShelfStatusController::dropViewAnchor() const
{
    return dropView_ ? dropView_->frameGeometry() : pointerAnchor();
}

void DropShelfStatusController::togglePopover()
{
    if (popover_->isVisible())
        popover_->close();
    else
        showPopover(PresentationReason::click, statusItemAnchor());
}

void DropShelfStatusController::showShelf()
{
    if (!dropView_)
        return;
    if (defaults_)
        defaults_->remove(dropWindowClosedKey);
    dropView_->show();
    dropView_->raise();
    showPopover(PresentationReason::click, dropViewAnchor());
}

void DropShelfStatusController::showPopover(PresentationReason reason, const QRect& anchor)
{
    // Cancelled even when already visible, so any new request stops a pending drag close.
    dismissJob_->cancel();
    if (popover_->isVisible()) {
        // Only fills in a reason when none is held; a visible panel otherwise keeps its first
        // reason.
        if (!presentationReason_)
            presentationReason_ = reason;
        return;
    }
    // With no panel set yet there is nothing to show.
    if (!popover_->content())
        return;
    presentationReason_ = reason;
    // A new presentation starts with both drag flags cleared.
    panelIsDropTargeted_ = false;
    dragCommitted_ = false;
    popover_->showRelativeTo(anchor);
}

void DropShelfStatusController::scheduleDragDismiss()
{
    // Evaluated now and again when the job fires, because a drop or a drag onto the panel within
    // dragDismissDelay changes the answer.
    const auto abandoned = [this] {
        return presentationReason_ == PresentationReason::drag && !dragCommitted_ && !panelIsDropTargeted_;
    };
    if (!abandoned())
        return;
    dismissJob_->schedule([this, abandoned] {
        if (abandoned())
            popover_->close();
    });
}

void DropShelfStatusController::setPanelDropTargeted(bool targeted)
{
    panelIsDropTargeted_ = targeted;
    if (targeted)
        dismissJob_->cancel();
    else
        scheduleDragDismiss();
}

void DropShelfStatusController::handleDrop(const QList<QUrl>& urls)
{
    // Nothing survives filtering, so the panel and store stay untouched.
    const QList<QUrl> kept = capturableURLs(urls);
    if (kept.isEmpty())
        return;
    // Must come before setting dragCommitted_, because opening a hidden panel clears that flag.
    showPopover(PresentationReason::drag, dropViewAnchor());
    dragCommitted_ = true;
    dismissJob_->cancel();
    if (store_)
        store_->capture(kept, CaptureIntake::drop);
}

bool DropShelfStatusController::openWorkbench()
{
    // Returns before any navigation or window change.
    if (!store_ || !store_->batch())
        return false;
    if (navigation_) {
        navigation_->setFilesMediaDestination(FilesMediaWorkspaceDestination::captureReview(store_->batch()->id()));
        navigation_->setSelectedWorkspace(WorkbenchWorkspace::filesMedia);
    }
    popover_->close();

    // The design lab is a top-level window too, so it is excluded by its handle.
    const QWindow* designLab = designLabWindow_ ? designLabWindow_->windowHandle() : nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // A main window: a visible, titled window of its own, not a panel, popup or the design lab.
        if (!window->isVisible() || window->type() != Qt::Window || window == designLab)
            continue;
        // Only the first visible plain window is restored, raised and activated.
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
        break;
    }
    return true;
}

void DropShelfStatusController::openDesignLab()
{
    if (!store_)
        return;
    popover_->close();
    // Built once and owned here, so closing the window keeps its state for the next open.
    if (!designLabWindow_) {
        designLabWindow_ = std::make_unique<DropShelfDesignLabView>(*store_);
        designLabWindow_->setWindowTitle(tr("Drop Shelf Design Lab"));
        designLabWindow_->resize(kDesignLabSize);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred on the primary screen: an available area at 0,0 of 1920x1080 has centre (959,
        // 539), which gives the origin (439, 179).
        designLabWindow_->move(available.center() - QPoint(kDesignLabSize.width() / 2, kDesignLabSize.height() / 2));
    }
    designLabWindow_->show();
    designLabWindow_->raise();
    designLabWindow_->activateWindow();
}

void DropShelfStatusController::popoverDidClose()
{
    // Clears all presentation state, so the next open starts fresh whatever closed this one.
    dismissJob_->cancel();
    presentationReason_.reset();
    panelIsDropTargeted_ = false;
    dragCommitted_ = false;
}

} // namespace quillbrae
