#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace quillbrae {

// The text styles of the workbench's sections. Every label shows its text as plain text: a label
// may carry a file name or another outside text.
namespace WorkbenchText {

// The sizes of secondary text, from the larger to the smaller.
enum class Size { callout, caption, smallCaption };

// A section heading in the headline font.
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// A line of secondary text: smaller than the body text and in the palette's quieter colour.
QLabel* secondary(const QString& text, Size size, QWidget* parent = nullptr);

// The red of texts that tell what is wrong.
QColor errorColour();
// A problem in caption size and red, behind the exclamation mark in a circle; the row's accessible
// name is the text. Its label is the row's child of type QLabel that has the text.
QWidget* issueLine(const QString& text, QWidget* parent = nullptr);

} // namespace WorkbenchText

} // namespace quillbrae
