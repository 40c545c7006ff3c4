/*
 * Maps an export's file extension to a MIME type and asks a FileSaveChoosing for the file to
 * export to. chooseExportDestination builds a save-panel request whose content type comes from
 * contentType, awaits the chooser, and turns the chosen URL into a local path whose extension is
 * forced to the format's.
 */
#include "Studio/VisualizationExportDestination.h"

#include "Foundation/FileSaveChoosing.h"

#include <QCoreApplication>
#include <QFile>

namespace quillbrae::VisualizationExportService {

QString contentType(const QString& fileExtension)
{
    // Lower-casing first lets "PDF" and "Html" match. "htm" and an empty extension fall through to
    // the generic type.
    const QString extension = fileExtension.toLower();
    if (extension == QLatin1String("svg"))
        return QStringLiteral("image/svg+xml");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("html"))
        return QStringLiteral("text/html");
    return QStringLiteral("application/octet-stream");
}

QCoro::Task<std::optional<std::filesystem::path>> chooseExportDestination(FileSaveChoosing& chooser,
                                                                          QString suggestedName, QString fileExtension)
{
    SavePanelRequest request{
        .suggestedName = suggestedName,
        .prompt = QCoreApplication::translate("VisualizationExportService", "Export Visualization"),
        .message = QCoreApplication::translate("VisualizationExportService",
                                               "Choose a new file. Quillbrae will not replace an existing export."),
        .contentType = contentType(fileExtension),
        .accessibleName = QCoreApplication::translate("VisualizationExportService", "Export visualization as %1")
                              .arg(fileExtension.toUpper()),
    };
    // Named rather than temporary: g++ 12 mishandles temporaries with destructors inside a
    // co_await expression.
    auto choosing = chooser.chooseFile(std::move(request));
    const std::optional<QUrl> chosen = co_await choosing;
    // A dismissed panel and a URL that is not a local file both give no path.
    if (!chosen || !chosen->isLocalFile())
        co_return std::nullopt;
    // encodeName converts the path to the file system's 8-bit encoding before it becomes a
    // std::filesystem::path.
    std::filesystem::path destination = QFile::encodeName(chosen->toLocalFile()).toStdString();
    // replace_extension swaps only the last extension, or adds one if there is none: "chart.txt"
    // becomes "chart.html", and "chart.tar.gz" becomes "chart.tar.html".
    destination.replace_extension(QFile::encodeName(fileExtension.toLower()).toStdString());
    co_return destination;
}

} // namespace quillbrae::VisualizationExportService
