#pragma once

#include "Foundation/SystemSymbol.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace quillbrae {

// The small pieces the workbench's capture views are made of.

// Plain text (never rich text: names come from outside) in `font` and `colour`, wrapping.
QLabel* captureTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

// A symbol before a text, at the text's height, both in `colour`: the platform's label. The text
// label is named "text" for finding it again.
QWidget* captureSymbolLabel(SystemSymbol symbol, const QString& text, const QFont& font, const QColor& colour,
                            QWidget* parent = nullptr);

// Gives a push button the prominent look: filled with the highlight colour.
void makeProminent(QPushButton* button);

} // namespace quillbrae
