/*
 * Builds and restyles the text labels of the model synthesis panel. text creates a wrapping,
 * top-left, plain-text label and may scale its font; caption and secondaryCaption build on text.
 * The setters copy a widget's palette or font, change one part of it and set the copy back.
 */
#include "Study/SynthesisLabels.h"

#include "Platform/Text.h"

#include <QLabel>
#include <QPalette>

namespace quillbrae::SynthesisLabels {

QLabel* text(const QString& text, QWidget* parent, double scale)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At a scale of exactly 1.0 the inherited font is left as it is; the caption's 0.88 turns a
    // 10-point font into 8.8 points.
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return SynthesisLabels::text(text, parent, 0.88);
}

QLabel* secondaryCaption(const QString& text, QWidget* parent)
{
    QLabel* label = caption(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    // Both text roles get the colour, so it shows on plain labels and on text-editing widgets
    // alike.
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

void setWeight(QWidget& widget, QFont::Weight weight)
{
    QFont font = widget.font();
    font.setWeight(weight);
    widget.setFont(font);
}

void makeSelectable(QLabel& label)
{
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int characterCount(const std::string& text)
{
    return static_cast<int>(graphemeCount(text));
}

} // namespace quillbrae::SynthesisLabels
