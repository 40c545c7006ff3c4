#pragma once

#include "Studio/VisualizationStudioPreviewPane.h"

#include <QApplication>
#include <QTest>

namespace quillbrae::testing {

// Waits until no studio preview of the application is being drawn (the studio draws its charts off
// the main thread) and the events that show them have been handled. False when one is still being
// drawn after the time-out.
inline bool waitForStudioPreviews(int timeoutMilliseconds = 20000)
{
    const auto drawing = [] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (const auto* pane = qobject_cast<VisualizationStudioPreviewPane*>(widget); pane && pane->isDrawing())
                return true;
        }
        return false;
    };
    const bool drawn = QTest::qWaitFor([&] { return !drawing(); }, timeoutMilliseconds);
    QCoreApplication::processEvents();
    return drawn;
}

} // namespace quillbrae::testing
