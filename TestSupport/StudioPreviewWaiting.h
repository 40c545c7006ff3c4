#pragma once

#include "Studio/VisualizationStudioModel.h"
#include "Studio/VisualizationStudioPreviewPane.h"
#include "Studio/VisualizationStudioSheet.h"

#include <QApplication>
#include <QTest>

namespace quillbrae::testing {

// Waits until no studio of the application is loading its rows and no studio preview is being drawn
// (the studio does both off the main thread) and the events that show them have been handled. False when one is still
// being drawn after the time-out.
inline bool waitForStudioPreviews(int timeoutMilliseconds = 20000)
{
    const auto drawing = [] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* sheet = qobject_cast<VisualizationStudioSheet*>(widget); sheet && sheet->model().isOpening())
                return true;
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
