#pragma once

#include "Foundation/SystemSymbol.h"

#include <QColor>
#include <QFont>

class QAbstractButton;
class QLabel;
class QPalette;
class QString;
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

// A wrapping label in the font and tone that shows its text as it is, never as markup, for texts
// that may carry names from the settings, files or citations.
QLabel* plainLabel(const QString& text, const QFont& font, Tone tone, QWidget* parent);
// A symbol beside a text, the symbol level with the text's first line.
QWidget* symbolBeside(SystemSymbol symbol, Tone symbolTone, QWidget* text, QWidget* parent);

} // namespace quillbrae
