#pragma once

class QString;
class QWidget;

namespace quillbrae {

// Gives a control its help text: the tooltip, shown as plain text, and the accessible
// description, so that the text is read out where no tooltip is seen.
void setHelpText(QWidget& control, const QString& help);

} // namespace quillbrae
