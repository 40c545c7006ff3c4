#include "Studio/VisualizationExportFailureDescription.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Foundation/FailureDescription.h"
#include "Platform/SystemFileOperations.h"

#include <QCoreApplication>

#include <cerrno>

namespace quillbrae {

namespace {

QString translated(const char* sentence)
{
    return QCoreApplication::translate("VisualizationExport", sentence);
}

QString description(VisualizationExportError::Kind kind)
{
    switch (kind) {
    case VisualizationExportError::Kind::unsafeSVG:
        return translated("The generated SVG contains unsupported or unsafe content.");
    case VisualizationExportError::Kind::renderingFailed:
        return translated("Quillbrae could not render the visualization export.");
    }
    return translated("Quillbrae could not render the visualization export.");
}

QString description(VisualizationExportLifecycleError::Kind kind)
{
    switch (kind) {
    case VisualizationExportLifecycleError::Kind::cancelled:
        return translated("The export was cancelled.");
    case VisualizationExportLifecycleError::Kind::destinationExists:
        return translated("A file already exists at the selected destination.");
    case VisualizationExportLifecycleError::Kind::writeFailed:
        return translated("Quillbrae could not write the export file.");
    }
    return translated("Quillbrae could not write the export file.");
}

} // namespace

QString exportFailureDescription(const std::exception& failure)
{
    if (const auto* exportError = dynamic_cast<const VisualizationExportError*>(&failure))
        return description(exportError->kind());
    if (const auto* lifecycle = dynamic_cast<const VisualizationExportLifecycleError*>(&failure))
        return description(lifecycle->kind());
    if (const auto* file = dynamic_cast<const FileOperationError*>(&failure)) {
        // The move into place never replaces: EEXIST means a file appeared there during the write.
        if (file->kind() == FileOperationError::Kind::systemError && file->errorNumber() == EEXIST)
            return description(VisualizationExportLifecycleError::Kind::destinationExists);
        return QString::fromStdString(describe(*file));
    }
    return localizedDescription(failure);
}

} // namespace quillbrae
