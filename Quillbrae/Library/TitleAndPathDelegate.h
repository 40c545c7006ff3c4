#pragma once

#include <QStyledItemDelegate>

namespace quillbrae {

// Draws a document's cell on two lines: the name the document is listed under (in the cell's
// font), and below it the file's path, read from `pathRole`, in a smaller, fainter caption. The
// inventory's "Proposed name" and the library's "Citation" cells.
class TitleAndPathDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TitleAndPathDelegate(int pathRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of a row that shows both lines in `font`.
    static int rowHeight(const QFont& font);

private:
    int pathRole_;
};

} // namespace quillbrae
