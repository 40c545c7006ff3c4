#pragma once

#include <QColor>
#include <QFont>

class QAbstractButton;
class QPalette;
class QWidget;

namespace quillbrae {

// The text styles of the review and resolution sheets, made from the application's own font and
// palette so they follow the desktop's theme.
enum class Tone { primary, secondary, tertiary, green, orange, destructive };

QColor toneColor(Tone tone, const QPalette& palette);
// Gives the widget's text (and button text) the tone's colour.
void applyTone(QWidget& widget, Tone tone);
// Marks the one button a window offers first: filled with the selection colour.
void applyProminence(QAbstractButton& button);

// Sizes relative to the application's font: a bold sheet title, the callout of explanations and
// notices, and the caption of secondary details.
QFont sheetTitleFont(const QFont& base);
QFont calloutFont(const QFont& base);
QFont captionFont(const QFont& base);

} // namespace quillbrae
