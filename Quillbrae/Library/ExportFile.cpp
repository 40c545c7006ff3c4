/*
 * Runs a citation export as a coroutine. It awaits the chosen destination and returns an empty
 * outcome when nothing is chosen. It then renders the citations and writes them off the main
 * thread with writeSafely, replacing any existing file. A failure of either step comes back as the
 * outcome's error message.
 */
#include "Library/ExportFile.h"

#include "Foundation/FailureDescription.h"
#include "Foundation/OffMainThread.h"
#include "Library/InventoryTexts.h"

#include "Charts/SafeExportWriter.h"
#include "Citation/Citation.h"
#include "Platform/SystemFileOperations.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace quillbrae {

QCoro::Task<CitationExportOutcome> exportCitations(ExportDestinationChooser chooseDestination, QString suggestedName,
                                                   CitationExportFormat format, std::vector<Citation> citations,
                                                   std::shared_ptr<FileOperations> files)
{
    std::optional<QString> path;
    try {
        // Exceptions from the chooser are caught and returned as a localized message, not passed
        // to the caller.
        auto choosing = chooseDestination(std::move(suggestedName), format);
        path = co_await choosing;
    } catch (const std::exception& error) {
        co_return CitationExportOutcome{std::nullopt, localizedDescription(error)};
    }
    if (!path)
        co_return CitationExportOutcome{};
    // The bare file name is taken before the path is moved into the worker, for both the success
    // and the failure outcome.
    const QString fileName = QFileInfo(*path).fileName();
    // Rendering a large library and writing it take long enough to freeze the window.
    auto write = [format, citations = std::move(citations), files = std::move(files),
                  destination = std::filesystem::path(QFile::encodeName(*path).toStdString())] {
        VisualizationExportService::writeSafely(*files, format.render(citations), destination, {},
                                                VisualizationExportService::ExistingDestination::replaced);
    };
    try {
        auto writing = offMainThread(std::move(write));
        co_await writing;
    } catch (const FileOperationError& error) {
        // The failure message names the file and carries the error number from FileOperationError.
        co_return CitationExportOutcome{std::nullopt, InventoryTexts::exportNotWritten(fileName, error.errorNumber())};
    }
    co_return CitationExportOutcome{fileName, std::nullopt};
}

} // namespace quillbrae
