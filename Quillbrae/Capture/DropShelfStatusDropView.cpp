/*
 * Implements the drop window: a tool window flagged to stay on top, holding one custom button
 * drawn as a dashed card. Drag events filter the offered mime data through offeredCaptureURLs. An
 * acceptable drag schedules a delayed reveal guarded by a gate token, and leaving or dropping
 * cancels both. Results go out only through the public callbacks, each checked before it is
 * called, so an owner may leave any of them unset.
 */
#include "Capture/DropShelfStatusDropView.h"

#include "Capture/CaptureMimeData.h"
#include "Capture/DropShelfIcon.h"
#include "WorkbenchNavigation/WorkbenchPalette.h"
#include "WorkbenchNavigation/WorkspaceStyle.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QPainter>

namespace quillbrae {
namespace {

// The window's one control: the mark with the shelf's name, drawn as a card that takes the accent
// colour while a usable drag is over it.
class DropTargetButton final : public QAbstractButton {
public:
    explicit DropTargetButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setTinted(bool tinted)
    {
        tinted_ = tinted;
        update();
    }

    // Width is 12 left margin, 34 icon, 10 gap, the wider of the two text lines and 14 right
    // margin. With text 100 px wide that gives 170. Height is the taller of the icon and the two
    // stacked lines, plus 20.
    QSize sizeHint() const override
    {
        const QFontMetrics title(textStyleFont(font(), TextStyle::headline));
        const QFontMetrics caption(textStyleFont(font(), TextStyle::caption));
        const int textWidth = std::max(title.horizontalAdvance(titleText()), caption.horizontalAdvance(captionText()));
        return {12 + iconSize() + 10 + textWidth + 14, std::max(iconSize(), title.height() + caption.height()) + 20};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        // The tinted border is 2 px. The card is inset by half the pen width so the stroke stays
        // inside the widget.
        const double lineWidth = tinted_ ? 2 : 1;
        const QRectF card = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        QPen border(tinted_ ? accent : withOpacity(foregroundColor(palette(), ForegroundStyle::secondary), 0.35),
                    lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt dash patterns are in units of pen width, so dividing by lineWidth keeps 6 px dashes
        // and 5 px gaps at either width.
        border.setDashPattern({6 / lineWidth, 5 / lineWidth});
        if (hasFocus())
            border.setStyle(Qt::SolidLine);
        painter.setPen(border);
        painter.setBrush(tinted_ ? withOpacity(accent, 0.14) : WorkbenchPalette::controlBackground());
        painter.drawRoundedRect(card, 10, 10);

        // The icon sits 12 px from the left, as sizeHint assumes, and is centred vertically.
        const QRectF icon(12, (height() - iconSize()) / 2.0, iconSize(), iconSize());
        paintDropShelfIcon(painter, icon);
        const QFont titleFont = textStyleFont(font(), TextStyle::headline);
        const QFont captionFont = textStyleFont(font(), TextStyle::caption);
        const double titleHeight = QFontMetricsF(titleFont).height();
        const double captionHeight = QFontMetricsF(captionFont).height();
        const double left = icon.right() + 10;
        // The title and caption are centred vertically as one block, with the caption directly
        // below the title.
        const double top = (height() - titleHeight - captionHeight) / 2;
        painter.setFont(titleFont);
        painter.setPen(foregroundColor(palette(), ForegroundStyle::primary));
        painter.drawText(QRectF(left, top, width() - left - 8, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         titleText());
        painter.setFont(captionFont);
        painter.setPen(foregroundColor(palette(), ForegroundStyle::secondary));
        painter.drawText(QRectF(left, top + titleHeight, width() - left - 8, captionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, captionText());
    }

private:
    static int iconSize() { return 34; }
    static QString titleText() { return DropShelfStatusDropView::tr("Drop Shelf"); }
    static QString captionText() { return DropShelfStatusDropView::tr("Drop files or links here"); }

    bool tinted_ = false;
};

} // namespace

DropShelfStatusDropView::DropShelfStatusDropView(const DelayedJobFactory& jobs, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), revealJob_(jobs(dragRevealDelay))
{
    setWindowTitle(tr("Drop Shelf"));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* target = new DropTargetButton(this);
    button_ = target;
    target->setAccessibleName(tr("Talvik Drop Shelf"));
    target->setAccessibleDescription(
        tr("Drag files or folders to this drop window to open the shelf, or press it to open the shelf."));
    target->setToolTip(tr("Talvik Drop Shelf. Drag files or folders here, or click to open."));
    layout->addWidget(target);
    connect(target, &QAbstractButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
    // The fixed size is the layout's hint: the button's hint plus 6 px of margin on each side.
    setFixedSize(sizeHint());
}

void DropShelfStatusDropView::setAccentTint(bool tinted)
{
    accentTinted_ = tinted;
    // button_ is always the DropTargetButton made in the constructor, so this cast holds.
    static_cast<DropTargetButton*>(button_)->setTinted(tinted);
}

void DropShelfStatusDropView::dragEnterEvent(QDragEnterEvent* event)
{
    // The offer is stored so dragMoveEvent can accept without reading the mime data again. An
    // empty offer, or a drag that cannot copy, is refused before any reveal or tint.
    draggedURLs_ = offeredCaptureURLs(*event->mimeData());
    if (draggedURLs_.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    scheduleReveal();
    if (onTargetedChange)
        onTargetedChange(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropShelfStatusDropView::dragMoveEvent(QDragMoveEvent* event)
{
    if (draggedURLs_.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropShelfStatusDropView::dragLeaveEvent(QDragLeaveEvent*)
{
    // Clearing the offer makes later move events be ignored. endDrag(true) reports that the drag
    // was abandoned.
    draggedURLs_.clear();
    endDrag(true);
}

void DropShelfStatusDropView::dropEvent(QDropEvent* event)
{
    // The drop reads the mime data again instead of relying on the stored offer.
    const QList<QUrl> urls = offeredCaptureURLs(*event->mimeData());
    draggedURLs_.clear();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // A drop ends the drag without an exit notice, so the owner does not treat it as abandoned.
    endDrag(false);
    if (onDrop)
        onDrop(urls);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropShelfStatusDropView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (onClose)
        onClose();
}

void DropShelfStatusDropView::scheduleReveal()
{
    // A new gate token is taken for each reveal. A callback from an earlier job that still fires
    // finds the token mismatched and does nothing.
    revealJob_->cancel();
    const UUID token = revealGate_.begin();
    revealJob_->schedule([this, token] {
        if (revealGate_.matches(token) && onHoverReveal)
            onHoverReveal();
    });
}

void DropShelfStatusDropView::endDrag(bool exitNotice)
{
    revealJob_->cancel();
    // Cancelling the gate as well as the job stops a reveal callback that has already been handed
    // out.
    revealGate_.cancel();
    if (onTargetedChange)
        onTargetedChange(false);
    if (exitNotice && onDragExit)
        onDragExit();
}

} // namespace quillbrae
