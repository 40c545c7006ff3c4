/*
 * Builds the workbench's labels from one plain-text, word-wrapping QLabel, scaling the font the
 * label already has rather than setting absolute sizes. heading bolds and enlarges it, secondary
 * shrinks it by the factor of its size and uses the placeholder colour role, and issueLine puts a
 * caption-size label in the error colour beside a symbol drawn in the same font and colour.
 */
#include "DataWorkbench/WorkbenchText.h"

#include "Foundation/SystemSymbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace quillbrae::WorkbenchText {
namespace {

double scale(Size size)
{
    switch (size) {
    case Size::callout:
        return 0.95;
    case Size::caption:
        return 0.88;
    case Size::smallCaption:
        return 0.8;
    }
    // Reached only by a value outside the three enumerators, which keeps the size unchanged.
    return 1.0;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // A 10 pt font becomes 10.8 pt.
    font.setPointSizeF(font.pointSizeF() * 1.08);
    label->setFont(font);
    return label;
}

QLabel* secondary(const QString& text, Size size, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    // A caption from a 12 pt font becomes 10.56 pt.
    font.setPointSizeF(font.pointSizeF() * scale(size));
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QColor errorColour()
{
    return QColor(0xD7, 0x1F, 0x1F);
}

QWidget* issueLine(const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    QLabel* label = plainLabel(text, line);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale(Size::caption));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, errorColour());
    label->setPalette(palette);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    layout->addWidget(symbolLabel(SystemSymbol::exclamationmarkCircle, errorColour(), font, line), 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    // The row is a plain widget, so it takes the text as its accessible name.
    line->setAccessibleName(text);
    return line;
}

} // namespace quillbrae::WorkbenchText
