/*
 * Draws a table cell as two lines: the title in the cell's font, cut at the right, and below it a
 * path in the smaller caption font, cut in the middle. The model role that holds the path is
 * chosen at construction. rowHeight() is static, so other delegates can give their rows the same
 * height.
 */
#include "Library/TitleAndPathDelegate.h"

#include "Resolution/SheetStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace quillbrae {
namespace {

constexpr int kVerticalPadding = 5;
constexpr int kHorizontalPadding = 6;
constexpr int kLineSpacing = 2;

} // namespace

TitleAndPathDelegate::TitleAndPathDelegate(int pathRole, QObject* parent)
    : QStyledItemDelegate(parent), pathRole_(pathRole)
{
}

int TitleAndPathDelegate::rowHeight(const QFont& font)
{
    // A font 17 px high with a 14 px caption gives 17 + 2 + 14 + 2 × 5 = 43.
    return QFontMetrics(font).height() + kLineSpacing + QFontMetrics(captionFont(font)).height() + 2 * kVerticalPadding;
}

QSize TitleAndPathDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight(option.font));
    return size;
}

void TitleAndPathDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString title = item.text;
    // Clearing the text keeps the style from drawing the title; it is drawn below with its own
    // elision.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The background, the selection and the focus frame, as any cell of the table.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor titleColour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row the path takes the highlighted text colour, so it stays readable on the
    // selection.
    const QColor pathColour = selected ? titleColour : toneColor(Tone::tertiary, option.palette);

    // Only the top padding is taken off; the bottom padding is already counted in rowHeight.
    const QRect area = option.rect.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, 0);
    const QFontMetrics titleMetrics(item.font);
    const QFont pathFont = captionFont(option.font);
    const QFontMetrics pathMetrics(pathFont);

    painter->save();
    painter->setFont(item.font);
    painter->setPen(titleColour);
    const QRect titleLine(area.left(), area.top(), area.width(), titleMetrics.height());
    painter->drawText(titleLine, Qt::AlignLeading | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, titleLine.width()));
    painter->setFont(pathFont);
    painter->setPen(pathColour);
    // bottom() is the title line's last pixel row, hence + 1 before the spacing.
    const QRect pathLine(area.left(), titleLine.bottom() + 1 + kLineSpacing, area.width(), pathMetrics.height());
    painter->drawText(pathLine, Qt::AlignLeading | Qt::AlignVCenter,
                      pathMetrics.elidedText(index.data(pathRole_).toString(), Qt::ElideMiddle, pathLine.width()));
    // Restores the painter's font and pen for whatever paints next.
    painter->restore();
}

} // namespace quillbrae
