#include "Library/ExportFile.h"

#include "Foundation/FailureDescription.h"
#include "Library/InventoryTexts.h"

#include "Citation/Citation.h"
#include "Platform/SystemFileOperations.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <span>

namespace quillbrae {

void writeExportFile(const QString& path, const std::string& text)
{
    SystemFileOperations files;
    const FileDescriptor file =
        files.openAt(AT_FDCWD, QFile::encodeName(path).toStdString(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    files.writeAll(file.get(), std::as_bytes(std::span(text)));
}

QCoro::Task<CitationExportOutcome> exportCitations(ExportDestinationChooser chooseDestination, QString suggestedName,
                                                   CitationExportFormat format, std::vector<Citation> citations)
{
    std::optional<QString> path;
    try {
        auto choosing = chooseDestination(std::move(suggestedName), format);
        path = co_await choosing;
    } catch (const std::exception& error) {
        co_return CitationExportOutcome{std::nullopt, localizedDescription(error)};
    }
    if (!path)
        co_return CitationExportOutcome{};
    const QString fileName = QFileInfo(*path).fileName();
    try {
        writeExportFile(*path, format.render(citations));
    } catch (const FileOperationError& error) {
        co_return CitationExportOutcome{std::nullopt, InventoryTexts::exportNotWritten(fileName, error.errorNumber())};
    }
    co_return CitationExportOutcome{fileName, std::nullopt};
}

} // namespace quillbrae
