#pragma once

#include "Citation/CitationExportFormat.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

struct Citation;
class FileOperations;

// The save panel of an export: given the suggested name and the format, the chosen path, or nothing
// when the user cancelled.
using ExportDestinationChooser =
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, CitationExportFormat format)>;

// How an export ended: the name of the file written, or the message of its failure; neither when
// the user cancelled the panel.
struct CitationExportOutcome {
    std::optional<QString> writtenFileName;
    std::optional<QString> errorMessage;
};

// Asks for the destination and writes the citations rendered in the format there through `files`,
// rendering and writing on the thread pool so the window stays responsive.
// The save panel has asked before an existing file was chosen; the old file is replaced only once
// the new one is complete, so a failed write keeps it. Throws nothing.
QCoro::Task<CitationExportOutcome> exportCitations(ExportDestinationChooser chooseDestination, QString suggestedName,
                                                   CitationExportFormat format, std::vector<Citation> citations,
                                                   std::shared_ptr<FileOperations> files);

} // namespace quillbrae
