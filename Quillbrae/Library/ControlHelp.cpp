/*
 * Gives a control one help text, as a wrapping rich-text tooltip and as its accessible
 * description.
 */
#include "Library/ControlHelp.h"

#include <QTextDocument>
#include <QWidget>

namespace quillbrae {

void setHelpText(QWidget& control, const QString& help)
{
    control.setToolTip(Qt::convertFromPlainText(help, Qt::WhiteSpaceNormal));
    control.setAccessibleDescription(help);
}

} // namespace quillbrae
