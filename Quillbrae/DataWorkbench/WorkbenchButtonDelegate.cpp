/*
 * Draws item-view cells as push buttons and turns presses on them into the pressed(index) signal.
 * paint and sizeHint build the same QStyleOptionButton from the cell, so the drawn button and the
 * space reserved for it agree. The view hands a cell's input to editorEvent, which decides which
 * events press the button and consumes them.
 */
#include "DataWorkbench/WorkbenchButtonDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace quillbrae {
namespace {

QStyleOptionButton buttonOption(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QStyleOptionButton button;
    // A two-pixel inset on each side; sizeHint adds the matching 4 pixels back to width and
    // height.
    button.rect = option.rect.adjusted(2, 2, -2, -2);
    button.text = index.data(Qt::DisplayRole).toString();
    button.fontMetrics = option.fontMetrics;
    button.palette = option.palette;
    // Always drawn raised. The enabled state follows the item's ItemIsEnabled flag, so a disabled
    // cell draws as a disabled button.
    button.state = QStyle::State_Raised;
    if (index.flags().testFlag(Qt::ItemIsEnabled))
        button.state |= QStyle::State_Enabled;
    if (option.state.testFlag(QStyle::State_HasFocus))
        button.state |= QStyle::State_HasFocus;
    return button;
}

} // namespace

void WorkbenchButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    // The view's own style when there is a widget, so the button matches the view's look;
    // otherwise the application style.
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QStyleOptionButton button = buttonOption(option, index);
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

QSize WorkbenchButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QStyleOptionButton button = buttonOption(option, index);
    // The text size is measured first and then grown by the style to a full button size.
    const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, button.text);
    return style->sizeFromContents(QStyle::CT_PushButton, &button, text, widget) + QSize(4, 4);
}

bool WorkbenchButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    // Every event in a disabled cell passes on to the view untouched.
    if (!index.flags().testFlag(Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Taken, so that pressing a button does not start a selection or an edit.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the cell presses nothing, so dragging away from a pressed button
        // cancels it.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        emit pressed(index);
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Space and Select press. Return is left to the view, which reports it as an
        // activation.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        emit pressed(index);
        return true;
    }
    default:
        return false;
    }
}

} // namespace quillbrae
