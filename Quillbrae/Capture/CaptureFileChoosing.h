#pragma once

#include <QList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace quillbrae {

// Asks the user for files to capture. The app shows a file dialog; tests answer from a script.
class CaptureFileChoosing {
public:
    virtual ~CaptureFileChoosing() = default;

    // The chosen items in the dialog's order; empty when the user cancelled.
    virtual QCoro::Task<QList<QUrl>> chooseFiles() = 0;
};

} // namespace quillbrae
