/*
 * Asks the given chooser for one file, offering only CSV and JSON MIME types.
 */
#include "DataWorkbench/TabularImportCoordinator.h"

#include "Foundation/FileChoosing.h"

namespace quillbrae {

QCoro::Task<std::optional<QUrl>> TabularImportCoordinator::chooseWithOpenPanel(FileChoosing& chooser)
{
    return chooser.chooseFile({.allowedMIMETypes = {QStringLiteral("text/csv"), QStringLiteral("application/json")}});
}

} // namespace quillbrae
