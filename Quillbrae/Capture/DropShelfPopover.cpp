/*
 * Shows the shelf's panel as a popup placed against a rectangle in screen coordinates. Both
 * setContent and showRelativeTo end in fitToContent, and the panel's preferredSizeChanged signal
 * calls it again, so the popup keeps the panel's size and stays on screen. paintEvent draws the
 * border that the one-pixel layout margins leave room for. hideEvent reports every close through
 * closed.
 */
#include "Capture/DropShelfPopover.h"

#include "Capture/DropShelfPanelView.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace quillbrae {
namespace {

constexpr int kAnchorGap = 4;

} // namespace

DropShelfPopover::DropShelfPopover(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setWindowTitle(tr("Talvik Drop Shelf"));
    auto* layout = new QVBoxLayout(this);
    // Room for the border that sets the popup apart from the windows below it.
    layout->setContentsMargins(1, 1, 1, 1);
}

void DropShelfPopover::setContent(DropShelfPanelView* content)
{
    // A panel set earlier is deleted along with its connection. On the first call content_ is
    // null, and deleting null does nothing.
    delete content_;
    content_ = content;
    layout()->addWidget(content_);
    connect(content_, &DropShelfPanelView::preferredSizeChanged, this, &DropShelfPopover::fitToContent);
    fitToContent();
}

void DropShelfPopover::showRelativeTo(const QRect& anchor)
{
    anchor_ = anchor;
    fitToContent();
    show();
    raise();
    activateWindow();
}

void DropShelfPopover::fitToContent()
{
    if (!content_)
        return;
    // Popup size is the panel's hint plus the one-pixel margins, e.g. a 300x200 hint gives
    // 302x202.
    const QSize size = content_->sizeHint().grownBy(layout()->contentsMargins());
    resize(size);
    // Uses the screen holding the anchor's centre, or the primary screen when no screen contains
    // that point.
    const QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // Centred under the anchor, kAnchorGap below it: an anchor from x 400 to 599 (centre 499) and
    // a 302-wide popup gives x 348.
    QPoint origin(anchor_.center().x() - size.width() / 2, anchor_.bottom() + 1 + kAnchorGap);
    // Runs past the screen's bottom edge, so it flips above the anchor, with the same gap.
    if (origin.y() + size.height() > available.bottom() + 1)
        origin.setY(anchor_.top() - kAnchorGap - size.height());
    // The max keeps clamp's upper bound at or above its lower bound when the popup is wider or
    // taller than the screen; the popup is then pinned to the left or top edge.
    origin.setX(
        std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    origin.setY(
        std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
    move(origin);
}

void DropShelfPopover::mousePressEvent(QMouseEvent* event)
{
    // The press that closes the popup is otherwise passed on to what lies under it; on the item
    // that opened the popup, it would open it again.
    setAttribute(Qt::WA_NoMouseReplay, anchor_.contains(event->globalPosition().toPoint()));
    QWidget::mousePressEvent(event);
}

void DropShelfPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(withOpacity(palette().color(QPalette::WindowText), 0.3));
    painter.setBrush(palette().color(QPalette::Window));
    // Shrinking by one pixel keeps the one-pixel pen's right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DropShelfPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace quillbrae
