#pragma once

#include <QStyledItemDelegate>

namespace quillbrae {

// Draws a cell as a push button titled with the cell's text, enabled while the cell is, and tells
// when it is pressed: by a click inside it, or by Space while the cell is current (the view tells
// Return itself, as an activation). A list of thousands of rows thus has buttons without a widget
// per row.
class WorkbenchButtonDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void pressed(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace quillbrae
