#pragma once

#include <QApplication>
#include <QFileDialog>

namespace quillbrae::testing {

// The file dialog a chooser has opened and left open while its caller waits; none when no file
// dialog is showing.
inline QFileDialog* visibleFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace quillbrae::testing
