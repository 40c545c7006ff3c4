#pragma once

#include "Capture/CaptureFileChoosing.h"

namespace quillbrae {

// Asks through a file dialog shown without blocking the rest of the app, in which several
// existing files of any kind can be chosen at once.
class CaptureFileDialogChooser final : public CaptureFileChoosing {
public:
    QCoro::Task<QList<QUrl>> chooseFiles() override;
};

} // namespace quillbrae
