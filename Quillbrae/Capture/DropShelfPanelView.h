#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillbrae {

class CaptureBatch;
class DropShelfStore;
class CaptureFileChoosing;

// The drop shelf's panel: the small window through which the user hands the app one mixed batch
// of files, folders and links (dropped, chosen in a file dialog or pasted), watches the capture
// run, can cancel it, sees where each item is proposed to go, and moves on to the workbench. It
// changes no file: it starts, stops, fails and clears captures through the store and shows the
// store's phase and batch. Main thread only.
class DropShelfPanelView : public QWidget {
    Q_OBJECT

public:
    // What the host does for the panel; each callback is optional.
    struct HostCallbacks {
        // Receives the accepted dropped URLs instead of the store.
        std::function<void(const QList<QUrl>&)> onDrop;
        std::function<void()> onOpenWorkbench;
        std::function<void()> onOpenDesignLab;
        // Told every change of whether a usable drag hovers over the panel.
        std::function<void(bool)> onDropTargetedChange;
        // Told when the file dialog opens (true) and closes (false): a host that shows the panel
        // as a popup makes way for the dialog and comes back after it.
        std::function<void(bool)> onChoosingFilesChange;
    };

    // The store must outlive the panel.
    DropShelfPanelView(DropShelfStore& store, HostCallbacks callbacks, std::shared_ptr<CaptureFileChoosing> fileChooser,
                       QWidget* parent = nullptr);

    // Takes the capturable URLs of a drop, in order, to the host's onDrop or else the store, as a
    // drop. False, with nothing changed, when none is capturable.
    bool handleDrop(const QList<QUrl>& urls);
    void setDropTargeted(bool targeted);
    // Captures what the file dialog returned, unfiltered, as chosen files.
    void handleImport(const QList<QUrl>& urls);
    // Captures what the clipboard offers, as a paste (see pasteIntoDropShelf).
    void pasteFromPasteboard();
    // Opens the file dialog, unless it is open already.
    void chooseFiles();

    bool isDropTargeted() const { return isDropTargeted_; }
    bool isChoosingFiles() const { return isChoosingFiles_; }
    // Whether accessibility focus belongs on the status: after a capture finished or failed.
    bool statusIsFocused() const { return statusIsFocused_; }
    // The section that shows the phase; empty while idle.
    QWidget* captureStatus() const { return status_; }
    // A width of 420, or 560 at accessibility text sizes; a height between 330 and 720 that fits the content.
    QSize sizeHint() const override;

signals:
    // The content grew or shrank: a host that sizes itself to the panel asks its size hint again.
    void preferredSizeChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runFileChooser(QPointer<DropShelfPanelView> panel,
                                        std::shared_ptr<CaptureFileChoosing> chooser);

    QWidget* makeHeader();
    QWidget* makeDropZone();
    QWidget* makeActions();
    QWidget* captureSummary(const QString& title, const CaptureBatch& batch);
    void showDropTargeted();
    void setChoosingFiles(bool choosing);
    void phaseDidChange();
    void rebuildStatus();
    void fillStatus(QVBoxLayout* section);
    void updateActions();
    void applyTextSize();

    DropShelfStore& store_;
    HostCallbacks callbacks_;
    std::shared_ptr<CaptureFileChoosing> fileChooser_;
    bool statusIsFocused_ = false;
    bool isChoosingFiles_ = false;
    bool isDropTargeted_ = false;
    // A paste offered nothing while a capture ran; said under the capture until its phase changes.
    bool pasteRefusedDuringCapture_ = false;
    // The offer of the drag now over the panel.
    QList<QUrl> draggedURLs_;

    QScrollArea* scroll_ = nullptr;
    QWidget* dropCard_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    QWidget* status_ = nullptr;
    QWidget* statusFocusTarget_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* openWorkbenchButton_ = nullptr;
    QPushButton* openDesignLabButton_ = nullptr;
};

} // namespace quillbrae
