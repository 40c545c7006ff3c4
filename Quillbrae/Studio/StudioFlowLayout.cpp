/*
 * Lays items out in rows, left to right, and wraps where the next item would overrun the width.
 * arrange does the work both for placing the items in setGeometry and for measuring in
 * heightForWidth, so the two always agree.
 */
#include "Studio/StudioFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace quillbrae {

StudioFlowLayout::StudioFlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

StudioFlowLayout::~StudioFlowLayout()
{
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void StudioFlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int StudioFlowLayout::count() const
{
    return static_cast<int>(items_.size());
}

QLayoutItem* StudioFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* StudioFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations StudioFlowLayout::expandingDirections() const
{
    return {};
}

bool StudioFlowLayout::hasHeightForWidth() const
{
    return true;
}

int StudioFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize StudioFlowLayout::minimumSize() const
{
    // The widest and tallest single item, since wrapping can put each item on a line of its own.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize StudioFlowLayout::sizeHint() const
{
    return minimumSize();
}

void StudioFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int StudioFlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // Wraps only when the line already holds an item, so an over-wide item sits alone. In a
        // 100-wide area starting at 0, a 50-wide item at x 60 would end at 110 > 100, so it wraps.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        lineHeight = std::max(lineHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace quillbrae
