#pragma once

#include "Foundation/SystemSymbol.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quillbrae {

// The small pieces the workbench's capture views are made of.

// Plain text (never rich text: names come from outside) in `font` and `colour`, wrapping.
QLabel* captureTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

// A symbol before a text, at the text's height, both in `colour`: the platform's label. The text
// label is named "text" for finding it again.
QWidget* captureSymbolLabel(SystemSymbol symbol, const QString& text, const QFont& font, const QColor& colour,
                            QWidget* parent = nullptr);

// The platform's content-unavailable placeholder: a large symbol over a title and a description,
// centred in the space it is given, read as one element.
QWidget* contentUnavailableView(SystemSymbol symbol, const QString& title, const QString& description,
                                QWidget* parent = nullptr);

// An indeterminate progress indicator, named for screen readers.
QWidget* busyIndicator(const QString& name, QWidget* parent = nullptr);

// Fills `scroll` (frameless, resizing its page) with a page whose content column is as wide as the
// page allows up to `maximumWidth`, then stays against the leading edge; returns the column to fill.
QVBoxLayout* boundedPageColumn(QScrollArea* scroll, int margin, int maximumWidth, int spacing);

// Gives a push button the prominent look: filled with the highlight colour.
void makeProminent(QPushButton* button);

} // namespace quillbrae
