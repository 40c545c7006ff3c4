#pragma once

#include "Capture/DelayedJob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QSettings;
class QSystemTrayIcon;

namespace quillbrae {

class DropShelfDesignLabView;
class DropShelfPopover;
class DropShelfStatusDropView;
class DropShelfStore;
class CaptureFileChoosing;
class WorkbenchNavigationModel;

// The drop shelf on the desktop: an icon in the status area, when the desktop has one, whose click
// opens and closes the shelf's panel; a small drop window that takes drags, which status areas do
// not (a hovering drag reveals the panel, a drop captures at once and shows it, and a drag that
// revealed the panel and left without dropping closes it again shortly after); and the design-lab
// window. It holds the store that receives captures and the navigation model that opens a batch's
// route review. A drop window the user closed stays closed at the next starts, until the user asks
// for the shelf again (showShelf). The application creates one for the life of the process, with
// nothing installed yet. Main thread only.
class DropShelfStatusController : public QObject {
    Q_OBJECT

public:
    // Why the panel is showing.
    enum class PresentationReason {
        click, // the user clicked the icon or the drop window, or asked from a menu
        drag, // a drag hovered over the drop window, or something was dropped
    };

    static constexpr std::chrono::milliseconds dragDismissDelay{800};
    // The user defaults key that tells that the user closed the drop window.
    static inline const QString dropWindowClosedKey = QStringLiteral("dropShelfWindowClosed");

    // The system's timers and file dialog; `defaults` keeps whether the user closed the drop window,
    // and must outlive the controller.
    explicit DropShelfStatusController(QSettings& defaults, QObject* parent = nullptr);
    // Without `defaults` the drop window shows at every install, whatever the user did before.
    DropShelfStatusController(const DelayedJobFactory& jobs, std::shared_ptr<CaptureFileChoosing> fileChooser,
                              QSettings* defaults = nullptr, QObject* parent = nullptr);
    ~DropShelfStatusController() override;

    // Called each time a main window appears; every call replaces the store and navigation model
    // held. Both must outlive the controller or be installed again.
    void install(DropShelfStore& store, WorkbenchNavigationModel& navigation);
    // Puts the shelf on the desktop: the first call with a store held builds the panel and shows
    // the drop window, unless the user closed it last time; the icon is added by the first call that finds a status
    // area, so a later call adds it when a status area has appeared since. Later calls build nothing twice.
    void installStatusItem();

    DropShelfStore* store() const;
    WorkbenchNavigationModel* navigation() const;
    DropShelfPopover* popover() const { return popover_.get(); }
    // None until a status area was found.
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    // None until the shelf was installed with a store.
    DropShelfStatusDropView* dropView() const { return dropView_.get(); }
    // None until the design lab was first opened.
    DropShelfDesignLabView* designLabWindow() const { return designLabWindow_.get(); }
    const std::optional<PresentationReason>& presentationReason() const { return presentationReason_; }
    bool panelIsDropTargeted() const { return panelIsDropTargeted_; }
    bool dragCommitted() const { return dragCommitted_; }

    // The icon's click: closes the panel when it shows, else opens it for a click.
    void togglePopover();
    // Brings the drop window back, also at the next starts, and opens the panel beside it, from
    // the app's own window: the way to the shelf on a desktop without a status area.
    void showShelf();
    // Opens the panel for `reason` against `anchor` (screen coordinates). An open panel keeps its
    // first reason.
    void showPopover(PresentationReason reason, const QRect& anchor);
    // Closes the panel after a short delay, when a drag opened it and neither dropped nor moved
    // onto the panel.
    void scheduleDragDismiss();
    // Captures what was dropped on the drop window or the panel: the file, http and https URLs, in
    // their order, as a drop, showing the panel. Nothing happens when none remains.
    void handleDrop(const QList<QUrl>& urls);
    // Points the navigation model at the route review of the store's current batch, selects Files &
    // Media, closes the panel and brings the app's main window to the front. False, with nothing
    // changed, when no store or no batch is there.
    bool openWorkbench();
    // Opens the design-lab window, made on first use and kept when closed.
    void openDesignLab();
    // The panel reports whether a usable drag is over it.
    void setPanelDropTargeted(bool targeted);

private:
    void configurePopoverContent();
    void popoverDidClose();
    void buildDropView();
    void addStatusIcon();
    // Where the panel opens from the icon: its place in the status area, or the pointer when the
    // status area does not tell.
    QRect statusItemAnchor() const;
    QRect dropViewAnchor() const;

    DelayedJobFactory jobs_;
    std::shared_ptr<CaptureFileChoosing> fileChooser_;
    QSettings* defaults_;
    std::unique_ptr<DropShelfPopover> popover_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<DropShelfStatusDropView> dropView_;
    QPointer<DropShelfStore> store_;
    QPointer<WorkbenchNavigationModel> navigation_;
    std::unique_ptr<DropShelfDesignLabView> designLabWindow_;
    std::optional<PresentationReason> presentationReason_;
    bool panelIsDropTargeted_ = false;
    bool dragCommitted_ = false;
    std::unique_ptr<DelayedJob> dismissJob_;
    // The panel went away for the file dialog and comes back when it closes.
    bool reopenAfterFileDialog_ = false;
};

} // namespace quillbrae
