/*
 * Paints a synthesis history row by hand. The style draws the row's background with its text
 * removed. On top of that go the question and the right-aligned status, then one caption line per
 * present role: details, review reason with a clock symbol, and error. sizeHint counts the same
 * lines, through captionLineCount and cached font heights, so each row's height matches what paint
 * draws.
 */
#include "Study/SynthesisHistoryDelegate.h"

#include "Foundation/SystemSymbol.h"
#include "Study/SynthesisHistoryModel.h"
#include "Study/SynthesisTones.h"

#include <QApplication>
#include <QPainter>

namespace quillbrae {
namespace {

constexpr int kVerticalPadding = 6;
constexpr int kHorizontalPadding = 8;
constexpr int kLineSpacing = 2;

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.88);
    return font;
}

// The lines under the question: details always, then the review reason and the error when present.
int captionLineCount(const QModelIndex& index)
{
    // With both a reason and an error present this gives 3; with neither it gives 1.
    return 1 + int(index.data(SynthesisHistoryModel::reviewReasonRole).isValid())
        + int(index.data(SynthesisHistoryModel::errorRole).isValid());
}

} // namespace

void SynthesisHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The text is cleared so the style paints only the background, selection and focus; the lines
    // below are drawn over it.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row the secondary and coloured lines take the highlighted text colour so they
    // stay readable on the highlight.
    const QColor secondary = selected ? text : option.palette.color(group, QPalette::PlaceholderText);
    const QFont caption = captionFont(option.font);
    const QFontMetrics bodyMetrics(option.font);
    const QFontMetrics captionMetrics(caption);

    painter->save();
    QRect line = option.rect.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, 0);
    line.setHeight(bodyMetrics.height());

    const QString status = index.data(SynthesisHistoryModel::statusRole).toString();
    const bool failed = index.data(SynthesisHistoryModel::failedRole).toBool();
    painter->setFont(caption);
    painter->setPen(failed && !selected ? synthesisFailureColour() : secondary);
    // The status is measured before the question is drawn, so the question is cut short of it. For
    // example, a 50 px status removes 58 px, with the padding, from the question's width.
    const int statusWidth = captionMetrics.horizontalAdvance(status);
    painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, status);
    painter->setFont(option.font);
    painter->setPen(text);
    const QRect questionArea = line.adjusted(0, 0, -(statusWidth + kHorizontalPadding), 0);
    painter->drawText(
        questionArea, Qt::AlignLeft | Qt::AlignVCenter,
        bodyMetrics.elidedText(index.data().toString().simplified(), Qt::ElideRight, questionArea.width()));

    painter->setFont(caption);
    // Each call first moves line down by the previous line's height plus spacing, so the order of
    // the calls below sets the order of the lines.
    const auto captionLine = [&](const QString& value, const QColor& colour, int indent = 0) {
        line.translate(0, line.height() + kLineSpacing);
        line.setHeight(captionMetrics.height());
        painter->setPen(colour);
        const QRect area = line.adjusted(indent, 0, 0, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(value.simplified(), Qt::ElideRight, area.width()));
    };
    captionLine(index.data(SynthesisHistoryModel::detailsRole).toString(), secondary);
    if (const QVariant reason = index.data(SynthesisHistoryModel::reviewReasonRole); reason.isValid()) {
        const QColor colour = selected ? text : synthesisReviewColour();
        const int size = captionMetrics.height();
        const QPixmap symbol =
            symbolPixmap(SystemSymbol::clockArrowCirclepath, colour, size, painter->device()->devicePixelRatioF());
        // line.bottom() + kLineSpacing + 1 is exactly the top the next captionLine call moves to.
        // The symbol therefore sits on the reason's line, and the indent of size + 4 keeps the
        // text clear of it.
        painter->drawPixmap(QRect(line.left(), line.bottom() + kLineSpacing + 1, size, size), symbol);
        captionLine(reason.toString(), colour, size + 4);
    }
    if (const QVariant error = index.data(SynthesisHistoryModel::errorRole); error.isValid())
        captionLine(error.toString(), selected ? text : synthesisFailureColour());
    painter->restore();
}

QSize SynthesisHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The list measures every row after each change of the history; the fonts' heights are looked
    // up once per font rather than once per row.
    if (!measuredFont_ || *measuredFont_ != option.font) {
        measuredFont_ = option.font;
        bodyHeight_ = QFontMetrics(option.font).height();
        captionHeight_ = QFontMetrics(captionFont(option.font)).height();
    }
    const int lines = captionLineCount(index);
    // For example, with a 16 px body, 14 px captions and two caption lines, the height is 12 + 16
    // + 2 × 16 = 60.
    const int height = 2 * kVerticalPadding + bodyHeight_ + lines * (captionHeight_ + kLineSpacing);
    // A rect without width, as when measuring before layout, falls back to 320.
    return {option.rect.width() > 0 ? option.rect.width() : 320, height};
}

} // namespace quillbrae
