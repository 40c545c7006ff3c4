#pragma once

#include <QStyledItemDelegate>

namespace quillbrae {

// Draws a row of the synthesis history (SynthesisHistoryModel) as its lines: the question with the
// status at the right (red for a failed run), provider, model and date in the secondary colour, the
// reason it needs review in orange, and its error in red. Each line is cut with an ellipsis to the
// row's width; the whole texts are the panel's, for the run the user selects.
class SynthesisHistoryDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quillbrae
