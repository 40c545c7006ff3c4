/*
 * Paints one review-queue row in three steps. First the style draws the row without its text. Then
 * the title is drawn, cut short at the right to the row's width. Then a caption line is drawn, its
 * pieces placed left to right, each cut to the room still left. The row height comes from
 * TitleAndPathDelegate::rowHeight, so these rows match that delegate's.
 */
#include "Library/ReviewQueueRowDelegate.h"

#include "Library/CitationLibraryTableModel.h"
#include "Library/TitleAndPathDelegate.h"
#include "Resolution/SheetStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace quillbrae {
namespace {

constexpr int kVerticalPadding = 5;
constexpr int kHorizontalPadding = 6;
constexpr int kLineSpacing = 2;
constexpr int kDetailSpacing = 8;

} // namespace

QSize ReviewQueueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays the base hint's.
    size.setHeight(TitleAndPathDelegate::rowHeight(option.font));
    return size;
}

void ReviewQueueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString title = item.text;
    // Clearing the text makes CE_ItemViewItem draw only the background, the selection and the
    // focus frame; the title is drawn below with its own elision.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The background, the selection and the focus frame, as any row of a list.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor titleColour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row the details take the highlighted text colour, because the fainter tone
    // could vanish against the selection.
    const QColor detailColour = selected ? titleColour : toneColor(Tone::tertiary, option.palette);

    // Only the top padding is taken off; the bottom padding is already counted in rowHeight.
    const QRect area = option.rect.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, 0);
    const QFontMetrics titleMetrics(item.font);
    const QFont caption = captionFont(option.font);
    QFont monospaced = caption;
    // Keeps the caption's size and weight and swaps in the system's fixed-width families.
    monospaced.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());

    painter->save();
    painter->setFont(item.font);
    painter->setPen(titleColour);
    const QRect titleLine(area.left(), area.top(), area.width(), titleMetrics.height());
    painter->drawText(titleLine, Qt::AlignLeading | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, titleLine.width()));

    painter->setPen(detailColour);
    // bottom() is the title line's last pixel row, so the caption starts one row after it plus
    // kLineSpacing.
    const int top = titleLine.bottom() + 1 + kLineSpacing;
    const int height = QFontMetrics(caption).height();
    int left = area.left();
    // Each piece gets the room from `left` to area.right(), and `left` then moves past the piece
    // plus kDetailSpacing. With area.right() at 400 and `left` at 390, a piece is cut to 10 px;
    // `left` then passes 400, and every later piece is skipped.
    const auto drawPiece = [&](const QString& text, const QFont& font, Qt::TextElideMode elide) {
        const int room = area.right() - left;
        if (room <= 0)
            return;
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text, elide, room);
        painter->setFont(font);
        painter->drawText(QRect(left, top, room, height), Qt::AlignLeading | Qt::AlignVCenter, shown);
        left += metrics.horizontalAdvance(shown) + kDetailSpacing;
    };
    // The DOI goes first, and only when the model gives a valid value for doiRole.
    if (const QVariant doi = index.data(CitationLibraryTableModel::doiRole); doi.isValid())
        drawPiece(doi.toString(), monospaced, Qt::ElideRight);
    const QStringList details = index.data(CitationLibraryTableModel::reviewDetailsRole).toStringList();
    for (qsizetype piece = 0; piece < details.size(); ++piece)
        drawPiece(details[piece], caption, piece == details.size() - 1 ? Qt::ElideMiddle : Qt::ElideRight);
    // Restores the painter's font and pen for whatever paints next.
    painter->restore();
}

} // namespace quillbrae
