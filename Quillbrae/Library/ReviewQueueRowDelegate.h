#pragma once

#include <QStyledItemDelegate>

namespace quillbrae {

// Draws one row of the review queue on two lines: the document's display title in the row's font,
// and below it, in a smaller, fainter caption, its DOI in a monospaced face (when it has one), then
// its author, year, source and path, each a little apart, the last cut short in the middle when
// the line is full. Reads the rows of CitationLibraryTableModel.
class ReviewQueueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quillbrae
