#pragma once

#include "Capture/DelayedJob.h"
#include "Capture/DropShelfDragRevealGate.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QAbstractButton;

namespace quillbrae {

// The drop shelf's small drop window: what the user drags files and links onto, and clicks to open
// the panel. The desktop's status area takes no drops, so this window stands in for the status
// item's own drag-and-click face. A drag that carries something to capture lights it up at once
// and, after hovering a moment, reveals the panel; a drop hands its URLs on. It keeps itself above
// other windows. Main thread only.
class DropShelfStatusDropView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds dragRevealDelay{180};

    // `jobs` makes the delayed reveal.
    explicit DropShelfStatusDropView(const DelayedJobFactory& jobs, QWidget* parent = nullptr);

    // A click on the window, or its button pressed from the keyboard.
    std::function<void()> onClick;
    // A drag has hovered for `dragRevealDelay`.
    std::function<void()> onHoverReveal;
    // A drag left the window, or ended without a drop.
    std::function<void()> onDragExit;
    // A usable drag came over the window (true) or no longer is (false).
    std::function<void(bool)> onTargetedChange;
    // URLs to capture were dropped, in their order.
    std::function<void(const QList<QUrl>&)> onDrop;
    // The user closed the window.
    std::function<void()> onClose;

    // Lights the window up in the desktop's accent colour, or not.
    void setAccentTint(bool tinted);
    bool isAccentTinted() const { return accentTinted_; }
    const DropShelfDragRevealGate& revealGate() const { return revealGate_; }
    QAbstractButton* button() const { return button_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void scheduleReveal();
    // Ends the drag over the window; `exitNotice` for a drag that left or ended without a drop.
    void endDrag(bool exitNotice);

    DropShelfDragRevealGate revealGate_;
    std::unique_ptr<DelayedJob> revealJob_;
    QAbstractButton* button_ = nullptr;
    // The offer of the drag now over the window.
    QList<QUrl> draggedURLs_;
    bool accentTinted_ = false;
};

} // namespace quillbrae
