#include "Capture/CaptureLabels.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quillbrae {

QLabel* captureTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

QWidget* captureSymbolLabel(SystemSymbol symbol, const QString& text, const QFont& font, const QColor& colour,
                            QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(symbolLabel(symbol, colour, font, nullptr), 0, Qt::AlignTop);
    auto* textLabel = captureTextLabel(text, font, colour);
    textLabel->setObjectName(QStringLiteral("text"));
    layout->addWidget(textLabel, 1);
    row->setAccessibleName(text);
    return row;
}

void makeProminent(QPushButton* button)
{
    QPalette prominent = button->palette();
    prominent.setColor(QPalette::Button, prominent.color(QPalette::Highlight));
    prominent.setColor(QPalette::ButtonText, prominent.color(QPalette::HighlightedText));
    button->setPalette(prominent);
}

} // namespace quillbrae
