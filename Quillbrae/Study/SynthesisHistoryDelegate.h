#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include <optional>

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

private:
    // The font the heights below were measured in.
    mutable std::optional<QFont> measuredFont_;
    mutable int bodyHeight_ = 0;
    mutable int captionHeight_ = 0;
};

} // namespace quillbrae
