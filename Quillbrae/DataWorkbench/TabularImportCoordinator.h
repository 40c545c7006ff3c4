#pragma once

#include "DataWorkbench/TabularImportService.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quillbrae {

class FileChoosing;

// What one import needs beyond the file's contents: how the file is chosen, and the service that
// previews and accepts it.
struct TabularImportCoordinator {
    using Choose = std::function<QCoro::Task<std::optional<QUrl>>()>;

    // One file, or none when the user cancelled.
    Choose choose;
    TabularImportService service;

    // The standard way to choose: an open panel for one CSV or JSON file, never a folder, with no
    // title, message or prompt of its own.
    static QCoro::Task<std::optional<QUrl>> chooseWithOpenPanel(FileChoosing& chooser);
};

} // namespace quillbrae
