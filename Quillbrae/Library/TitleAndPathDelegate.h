#pragma once

#include <QStyledItemDelegate>

namespace quillbrae {

// Draws the inventory's "Proposed name" cell on two lines: the name the document is listed under
// (in the cell's font), and below it the file's path in a smaller, fainter caption.
class ProposedNameDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of a row that shows both lines in `font`.
    static int rowHeight(const QFont& font);
};

} // namespace quillbrae
