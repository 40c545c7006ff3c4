/*
 * Holds exactly two items in fixed slots, the leading group first and the trailing group second.
 * takeAt() empties a slot instead of shifting, so count(), itemAt() and takeAt() skip empty slots.
 * The same fitsOnOneLine() test drives both heightForWidth() and setGeometry(), so the height
 * asked for matches the placement.
 */
#include "Library/StackingRowLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <utility>

namespace quillbrae {

StackingRowLayout::StackingRowLayout(QWidget* leading, QWidget* trailing, QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    // addChildWidget makes each widget a child of the layout's widget; the QWidgetItems belong to
    // the layout until taken.
    addChildWidget(leading);
    addChildWidget(trailing);
    items_ = {new QWidgetItem(leading), new QWidgetItem(trailing)};
}

StackingRowLayout::~StackingRowLayout()
{
    // Slots emptied by takeAt() are null, and deleting null does nothing.
    for (QLayoutItem* item : items_)
        delete item;
}

void StackingRowLayout::addItem(QLayoutItem* item)
{
    // The two groups are given at construction; a row holds nothing else.
    delete item;
}

int StackingRowLayout::count() const
{
    return int(std::ranges::count_if(items_, [](const QLayoutItem* item) { return item != nullptr; }));
}

QLayoutItem* StackingRowLayout::itemAt(int index) const
{
    int seen = 0;
    for (QLayoutItem* item : items_) {
        // `seen` counts only filled slots: after takeAt(0), itemAt(0) returns the trailing item.
        if (item && seen++ == index)
            return item;
    }
    return nullptr;
}

QLayoutItem* StackingRowLayout::takeAt(int index)
{
    int seen = 0;
    for (QLayoutItem*& item : items_) {
        if (item && seen++ == index)
            return std::exchange(item, nullptr);
    }
    return nullptr;
}

Qt::Orientations StackingRowLayout::expandingDirections() const
{
    // The row takes spare width but no spare height.
    return Qt::Horizontal;
}

bool StackingRowLayout::hasHeightForWidth() const
{
    return true;
}

int StackingRowLayout::heightAt(const QLayoutItem& item, int width)
{
    if (item.isEmpty())
        return 0;
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

bool StackingRowLayout::fitsOnOneLine(int width) const
{
    const auto [leading, trailing] = items_;
    // With a group hidden or taken there is nothing to stack, so the row counts as one line.
    if (!leading || !trailing || leading->isEmpty() || trailing->isEmpty())
        return true;
    // A 300 px leading group, 6 px spacing and a 200 px trailing group share a line at 506 px or
    // more and stack at 505.
    return leading->sizeHint().width() + spacing() + trailing->sizeHint().width() <= width;
}

int StackingRowLayout::heightForWidth(int width) const
{
    const auto [leading, trailing] = items_;
    if (!leading || !trailing)
        return 0;
    if (fitsOnOneLine(width)) {
        const int trailingWidth = trailing->isEmpty() ? 0 : trailing->sizeHint().width() + spacing();
        // On one line the leading group wraps in the width left after the trailing group and the
        // gap; the row is as tall as the taller group.
        return std::max(heightAt(*leading, width - trailingWidth), heightAt(*trailing, width));
    }
    return heightAt(*leading, width) + lineSpacing_ + heightAt(*trailing, width);
}

QSize StackingRowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (item && !item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size;
}

QSize StackingRowLayout::sizeHint() const
{
    const auto [leading, trailing] = items_;
    if (!leading || !trailing)
        return {};
    const QSize first = leading->isEmpty() ? QSize() : leading->sizeHint();
    const QSize second = trailing->isEmpty() ? QSize() : trailing->sizeHint();
    // QSize() is invalid with -1 sides, hence the gap only between two visible groups and the max
    // with 0 below.
    const int between = first.isValid() && second.isValid() ? spacing() : 0;
    return {std::max(first.width(), 0) + between + std::max(second.width(), 0),
            std::max(first.height(), second.height())};
}

void StackingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const auto [leading, trailing] = items_;
    if (!leading || !trailing)
        return;
    // Limited to the row's width so that on a very narrow row the trailing group doesn't run past
    // the row.
    const int trailingWidth = std::min(trailing->sizeHint().width(), rect.width());
    if (fitsOnOneLine(rect.width())) {
        const int leadingWidth = trailing->isEmpty() ? rect.width() : rect.width() - trailingWidth - spacing();
        leading->setGeometry(QRect(rect.x(), rect.y(), leadingWidth, rect.height()));
        // right() is the last pixel column, so + 1 puts the trailing group flush with the right
        // edge.
        trailing->setGeometry(QRect(rect.right() + 1 - trailingWidth, rect.y(), trailingWidth, rect.height()));
        return;
    }
    const int leadingHeight = heightAt(*leading, rect.width());
    leading->setGeometry(QRect(rect.x(), rect.y(), rect.width(), leadingHeight));
    const int top = rect.y() + leadingHeight + lineSpacing_;
    // Measured at its own width, the one it is given here.
    trailing->setGeometry(QRect(rect.x(), top, trailingWidth, heightAt(*trailing, trailingWidth)));
}

} // namespace quillbrae
