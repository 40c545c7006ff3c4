/*
 * Turns an exception from the export path into the sentence shown to the user.
 * exportFailureDescription tries each known error type in turn with dynamic_cast; the first cast
 * that succeeds decides the sentence. A match goes to a local description overload, to the
 * studio's describer, or to the file layer's describe, and anything unmatched gets
 * localizedDescription. All of this file's own sentences are translated in the VisualizationExport
 * context.
 */
#include "Studio/VisualizationExportFailureDescription.h"

#include "Charts/VisualizationExportError.h"
#include "Charts/VisualizationExportLifecycleError.h"
#include "Charts/VisualizationRendererError.h"
#include "Foundation/FailureDescription.h"
#include "Platform/SystemFileOperations.h"
#include "Studio/VisualizationStudioFailureDescription.h"
#include "Visualization/VisualizationSpecError.h"

#include <QCoreApplication>

#include <cerrno>

namespace quillbrae {

namespace {

QString translated(const char* sentence)
{
    // Looks the sentence up in the VisualizationExport context; with no translation loaded, the
    // English sentence comes back unchanged.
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
    // Reached only for a value outside the enumerators, which gets the rendering sentence.
    return translated("Quillbrae could not render the visualization export.");
}

// Why the chart cannot be drawn, and what the user can do about it.
QString description(const VisualizationRendererError& error)
{
    const QString field = QString::fromStdString(error.field());
    switch (error.kind()) {
    case VisualizationRendererError::Kind::invalidNumber:
        // The blank-cell count chooses the sentence. 1 gives the singular wording, 3 gives "papers
        // has 3 blank cells…", and 0 means no cell is blank, so the field's values themselves are
        // out of range.
        if (error.blankCells() == 1)
            return translated("%1 has 1 blank cell, which a chart cannot place. To leave its row out, add a filter: "
                              "%1, notEqual, Missing.")
                .arg(field);
        if (error.blankCells() > 1)
            return translated("%1 has %2 blank cells, which a chart cannot place. To leave their rows out, add a "
                              "filter: %1, notEqual, Missing.")
                .arg(field, QString::number(error.blankCells()));
        return translated("The values of %1 span more than a chart can place. Add a filter that leaves out the most "
                          "extreme values of %1.")
            .arg(field);
    case VisualizationRendererError::Kind::missingChannel:
        // rawValue gives the channel's name as bytes, for example "y" for VisualizationChannel::y.
        return translated("Choose a field for the %1 mapping.").arg(QString::fromUtf8(rawValue(error.channel())));
    case VisualizationRendererError::Kind::malformedPayload:
        // A malformed payload falls through to the sentence below, as does any value outside the
        // enumerators.
        break;
    }
    return translated("The rows of this chart lack a mapped field. Review the mappings.");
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
    if (const auto* renderer = dynamic_cast<const VisualizationRendererError*>(&failure))
        return description(*renderer);
    // Specification errors are worded by the studio, so the preview and the export give the same
    // sentence.
    if (dynamic_cast<const VisualizationSpecError*>(&failure))
        return studioFailureDescription(failure);
    if (const auto* file = dynamic_cast<const FileOperationError*>(&failure)) {
        // The move into place never replaces: EEXIST means a file appeared there during the write.
        if (file->kind() == FileOperationError::Kind::systemError && file->errorNumber() == EEXIST)
            return description(VisualizationExportLifecycleError::Kind::destinationExists);
        // Any other file failure keeps the system's message, such as "No space left on device" for
        // ENOSPC.
        return QString::fromStdString(describe(*file));
    }
    // Everything else gets the generic description, for example "The operation couldn't be
    // completed." for a std::runtime_error.
    return localizedDescription(failure);
}

} // namespace quillbrae
