/*
 * A checkable, tab-focusable button that paints its own symbol and title. The two sit side by side
 * on one line, or are stacked with the title wrapped under the symbol. Its Style sets the fonts,
 * padding, spacing, line limit and selected look. heightForWidth, sizeHint and paintEvent all work
 * from the same fonts and line breaks, so the measured size matches what is drawn.
 */
#include "WorkbenchShell/WorkbenchEntryButton.h"

#include "Capture/TextLines.h"

#include <QPainter>

#include <algorithm>

namespace quillbrae {

WorkbenchEntryButton::WorkbenchEntryButton(SystemSymbol symbol, const QString& title, Style style, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), style_(std::move(style))
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Checking changes the fill, text colour and title weight, so each toggle asks for a repaint.
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void WorkbenchEntryButton::setMinimumEntryHeight(int height)
{
    // updateGeometry tells the layout that the size hints have changed.
    style_.minimumHeight = height;
    updateGeometry();
}

QFont WorkbenchEntryButton::symbolFont() const
{
    return textStyleFont(font(), style_.symbolStyle, style_.symbolWeight);
}

QFont WorkbenchEntryButton::titleFont() const
{
    // A checked entry shows a semibold title, and so does any entry whose style always uses
    // semibold.
    return textStyleFont(font(), style_.titleStyle,
                         style_.titleAlwaysSemibold || isChecked() ? QFont::DemiBold : QFont::Normal);
}

QStringList WorkbenchEntryButton::titleLines(int width) const
{
    // At least 1 pixel, so wrapping never gets a zero or negative width; for example, width 40
    // with padding 24 gives max(1, -8) = 1.
    const int available = std::max(1, width - 2 * style_.horizontalPadding);
    // Side by side, the title stays on one line; paintEvent elides it to fit.
    if (!style_.vertical)
        return {text()};
    // The semibold title is the wider one: lines are broken for it, so selecting never re-wraps.
    const QFont widest = textStyleFont(font(), style_.titleStyle, QFont::DemiBold);
    QStringList lines = wrappedLines(text(), widest, available);
    // When there are more lines than the limit allows, the title is wrapped again by
    // wrappedLinesMiddleElided with the limit passed in.
    if (lines.size() > style_.maximumTitleLines)
        lines = wrappedLinesMiddleElided(text(), widest, available, style_.maximumTitleLines);
    return lines;
}

int WorkbenchEntryButton::heightForWidth(int width) const
{
    const int symbolHeight = QFontMetrics(symbolFont()).height();
    if (!style_.vertical)
        return std::max(style_.minimumHeight, std::max(symbolHeight, QFontMetrics(titleFont()).height()) + 12);
    const int lines = int(titleLines(width).size());
    // Symbol, spacing, then one line spacing per title line; for example, 20 + 4 + 2 × 17 = 58,
    // plus 12 of padding gives 70.
    const int content = symbolHeight + style_.spacing + lines * QFontMetrics(titleFont()).lineSpacing();
    return std::max(style_.minimumHeight, content + 12);
}

QSize WorkbenchEntryButton::sizeHint() const
{
    const int symbolHeight = QFontMetrics(symbolFont()).height();
    // Measured in the semibold font, so the hint does not grow when the entry is checked.
    const int titleWidth =
        QFontMetrics(textStyleFont(font(), style_.titleStyle, QFont::DemiBold)).horizontalAdvance(text());
    // Stacked entries count at most 120 pixels of title width, so a longer title wraps. Side by
    // side, a 6-pixel gap separates the symbol from the title.
    const int width = style_.vertical ? std::max(symbolHeight, std::min(titleWidth, 120)) + 2 * style_.horizontalPadding
                                      : symbolHeight + 6 + titleWidth + 2 * style_.horizontalPadding;
    return {width, heightForWidth(width)};
}

QSize WorkbenchEntryButton::minimumSizeHint() const
{
    return {QFontMetrics(symbolFont()).height() + 2 * style_.horizontalPadding, style_.minimumHeight};
}

void WorkbenchEntryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so a 1-pixel border falls on whole pixels.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        painter.setPen(style_.selectedBorder ? QPen(*style_.selectedBorder, 1) : QPen(Qt::NoPen));
        painter.setBrush(style_.selectedFill);
        painter.drawRoundedRect(shape, style_.cornerRadius, style_.cornerRadius);
    }
    // The focus ring is drawn one pixel inside the shape in the highlight colour, on top of any
    // selected fill.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), style_.cornerRadius, style_.cornerRadius);
    }
    const QColor colour =
        foregroundColor(palette(), isChecked() ? ForegroundStyle::primary : ForegroundStyle::secondary);
    const int symbolSize = QFontMetrics(symbolFont()).height();
    const QFont title = titleFont();
    const QFontMetrics titleMetrics(title);
    painter.setFont(title);
    painter.setPen(colour);
    if (style_.vertical) {
        const QStringList lines = titleLines(width());
        const int content = symbolSize + style_.spacing + int(lines.size()) * titleMetrics.lineSpacing();
        // The symbol and the title lines are centred vertically as one block.
        qreal y = (height() - content) / 2.0;
        paintSymbol(painter, symbol_, QRectF((width() - symbolSize) / 2.0, y, symbolSize, symbolSize), colour);
        y += symbolSize + style_.spacing;
        painter.setPen(colour);
        for (const QString& line : lines) {
            painter.drawText(
                QRectF(style_.horizontalPadding, y, width() - 2 * style_.horizontalPadding, titleMetrics.lineSpacing()),
                Qt::AlignHCenter | Qt::AlignTop, line);
            y += titleMetrics.lineSpacing();
        }
        return;
    }
    // The same 6-pixel gap as in sizeHint. The std::max below keeps a too-narrow entry from
    // passing a negative width to elidedText.
    const int available = width() - 2 * style_.horizontalPadding - symbolSize - 6;
    const QString line = titleMetrics.elidedText(text(), Qt::ElideRight, std::max(0, available));
    const int contentWidth = symbolSize + 6 + titleMetrics.horizontalAdvance(line);
    // The symbol and title together are centred horizontally.
    const qreal x = (width() - contentWidth) / 2.0;
    paintSymbol(painter, symbol_, QRectF(x, (height() - symbolSize) / 2.0, symbolSize, symbolSize), colour);
    painter.setPen(colour);
    painter.drawText(QRectF(x + symbolSize + 6, 0, contentWidth - symbolSize - 6 + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, line);
}

} // namespace quillbrae
