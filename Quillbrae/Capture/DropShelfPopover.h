#pragma once

#include <QRect>
#include <QWidget>

namespace quillbrae {

class DropShelfPanelView;

// The popup that shows the drop shelf's panel against what opened it: below it, or above it when
// the screen has no room below, always within the screen. Like any popup it closes when the user
// clicks elsewhere or presses Escape. A click on what opened it closes it without reaching that
// item again, so the same click cannot reopen it. Main thread only.
class DropShelfPopover : public QWidget {
    Q_OBJECT

public:
    explicit DropShelfPopover(QWidget* parent = nullptr);

    // Takes ownership; sizes itself to the panel from then on.
    void setContent(DropShelfPanelView* content);
    DropShelfPanelView* content() const { return content_; }

    // Shows against `anchor`, in screen coordinates.
    void showRelativeTo(const QRect& anchor);
    const QRect& anchor() const { return anchor_; }

signals:
    // Emitted each time the popup closes, however it was closed.
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitToContent();

    DropShelfPanelView* content_ = nullptr;
    QRect anchor_;
};

} // namespace quillbrae
