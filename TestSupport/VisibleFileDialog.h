#pragma once
// Test-only: the file dialog that a chooser under test has opened.

#include <QApplication>
#include <QFileDialog>

namespace quillbrae::testing {

// The visible file dialog among the top-level windows, or none.
inline QFileDialog* visibleFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace quillbrae::testing
