/*
 * Breaks text into lines with QTextLayout. The elided form retries with ever shorter middle-elided
 * text until the line limit is met, and cuts any lines still left over.
 */
#include "Capture/TextLines.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace quillbrae {

QStringList wrappedLines(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line's text is cut from the source by start and length and trimmed, dropping the
        // space the break fell on.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList wrappedLinesMiddleElided(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines = wrappedLines(text, font, width);
    const QFontMetricsF metrics(font);
    // Wrapping wastes part of each line, so the budget shrinks until the elided text fits.
    for (double budget = width * maxLines; lines.size() > maxLines && budget > width; budget -= width / 4)
        lines = wrappedLines(metrics.elidedText(text, Qt::ElideMiddle, budget), font, width);
    // If the budget shrinks to one line's width before the text fits, the surplus lines are simply
    // dropped from the end.
    while (lines.size() > maxLines)
        lines.removeLast();
    return lines;
}

} // namespace quillbrae
