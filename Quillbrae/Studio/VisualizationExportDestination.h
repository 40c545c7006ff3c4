#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <optional>

namespace quillbrae {

class FileSaveChoosing;

namespace VisualizationExportService {

// The MIME type of the files the save panel offers for an extension, compared in lower case:
// SVG image, PNG image, PDF document or HTML page, and generic data for any other extension.
QString contentType(const QString& fileExtension);

// Asks for the file an export is written to, with the name proposed and only the extension's kind
// of file offered. The chosen path carries the extension in lower case, in place of whatever
// extension the name was given. Nothing when the user does not confirm. `chooser` must outlive the
// call.
QCoro::Task<std::optional<std::filesystem::path>> chooseExportDestination(FileSaveChoosing& chooser,
                                                                          QString suggestedName, QString fileExtension);

} // namespace VisualizationExportService

} // namespace quillbrae
