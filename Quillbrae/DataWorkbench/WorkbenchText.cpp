#include "DataWorkbench/WorkbenchText.h"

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
    font.setPointSizeF(font.pointSizeF() * 1.08);
    label->setFont(font);
    return label;
}

QLabel* secondary(const QString& text, Size size, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale(size));
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace quillbrae::WorkbenchText
