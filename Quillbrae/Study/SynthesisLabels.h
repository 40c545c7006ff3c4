#pragma once

#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

class QColor;
class QLabel;
class QWidget;

// The text styles the model synthesis panel and its sheets share.
namespace quillbrae::SynthesisLabels {

// A wrapping plain-text label, its font scaled by `scale`.
QLabel* text(const QString& text, QWidget* parent, double scale = 1.0);
// Caption style: smaller than the body text.
QLabel* caption(const QString& text, QWidget* parent);
// A caption in the placeholder colour.
QLabel* secondaryCaption(const QString& text, QWidget* parent);

void setColour(QWidget& widget, const QColor& colour);
void setWeight(QWidget& widget, QFont::Weight weight);
void makeSelectable(QLabel& label);

// The characters a person counts in the text: its grapheme clusters.
int characterCount(const std::string& text);

} // namespace quillbrae::SynthesisLabels
