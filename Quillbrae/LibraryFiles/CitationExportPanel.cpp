#include "LibraryFiles/CitationExportPanel.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSaveFile>

namespace quillbrae {
namespace {

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(CitationExportPanel)
};

QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

const char* CitationExportError::what() const noexcept
{
    switch (kind_) {
    case Kind::notRegularFile:
        return "CitationExportError.notRegularFile";
    case Kind::writeFailed:
        return "CitationExportError.writeFailed";
    }
    return "CitationExportError";
}

QString CitationExportError::message() const
{
    const QString name = QFileInfo(path_).fileName();
    switch (kind_) {
    case Kind::notRegularFile:
        return Texts::tr("“%1” isn't a regular file, so the export wasn't saved there. Choose another name.").arg(name);
    case Kind::writeFailed:
        return Texts::tr("Quillbrae couldn't save the export as “%1”: %2. Any file that was there is unchanged.")
            .arg(name, detail_);
    }
    return {};
}

namespace CitationExportPanel {

QString exportContentType(CitationExportFormat format)
{
    switch (format.value()) {
    case CitationExportFormat::bibtex:
    case CitationExportFormat::ris: {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("export.") + utf8(format.fileExtension()),
                                                               QMimeDatabase::MatchExtension);
        return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("text/plain");
    }
    case CitationExportFormat::cslJSON:
        return QStringLiteral("application/json");
    case CitationExportFormat::csv:
        return QStringLiteral("text/csv");
    }
    return QStringLiteral("text/plain");
}

std::unique_ptr<QFileDialog> makeExportSavePanel(const QString& suggestedName, CitationExportFormat format,
                                                 QWidget* parent)
{
    auto panel = std::make_unique<QFileDialog>(parent);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    const QString extension = utf8(format.fileExtension());
    // One filter, of the format's own extension, so the file cannot be given another kind; a
    // system that knows no type for the extension still shows only files of it.
    const QMimeType type = QMimeDatabase().mimeTypeForName(exportContentType(format));
    panel->setNameFilter(QStringLiteral("%1 (*.%2)").arg(type.comment(), extension));
    panel->setDefaultSuffix(extension);
    panel->selectFile(suggestedName);
    panel->setOption(QFileDialog::DontConfirmOverwrite, false);
    panel->setOption(QFileDialog::ReadOnly, false);
    panel->setLabelText(QFileDialog::Accept, Texts::tr("Export"));
    // The dialog has no place for a message of its own; its title carries it.
    panel->setWindowTitle(Texts::tr("Choose where to save the %1 file.").arg(utf8(format.displayName())));
    panel->setAccessibleName(Texts::tr("Export %1").arg(utf8(format.displayName())));
    return panel;
}

void writeCitationExport(const QString& path, CitationExportFormat format, const std::vector<Citation>& citations)
{
    // A save through a temporary file would put a regular file in place of a device or pipe.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        throw CitationExportError(CitationExportError::Kind::notRegularFile, path);

    const std::string text = format.render(citations);
    QSaveFile file(path);
    // Unbuffered, so that each write says how much reached the file: through the buffer, a write
    // cut short (a full disk, a size limit) is not reported, and the short file would be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw CitationExportError(CitationExportError::Kind::writeFailed, path, file.errorString());
    for (qint64 written = 0; written < qint64(text.size());) {
        const qint64 count = file.write(text.data() + written, qint64(text.size()) - written);
        if (count <= 0)
            throw CitationExportError(CitationExportError::Kind::writeFailed, path, file.errorString());
        written += count;
    }
    if (!file.commit())
        throw CitationExportError(CitationExportError::Kind::writeFailed, path, file.errorString());
}

std::optional<QString> chooseExportFile(QWidget* parent, const QString& suggestedName, CitationExportFormat format)
{
    const std::unique_ptr<QFileDialog> panel = makeExportSavePanel(suggestedName, format, parent);
    panel->setWindowModality(Qt::ApplicationModal);
    if (panel->exec() != QDialog::Accepted || panel->selectedFiles().isEmpty())
        return std::nullopt;
    return panel->selectedFiles().constFirst();
}

std::optional<QString> exportCitations(QWidget* parent, const QString& suggestedName, CitationExportFormat format,
                                       const std::vector<Citation>& citations)
{
    const std::optional<QString> chosen = chooseExportFile(parent, suggestedName, format);
    if (!chosen)
        return std::nullopt;
    const QString& path = *chosen;
    QString failure;
    try {
        writeCitationExport(path, format, citations);
        return path;
    } catch (const CitationExportError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        // The CSL-JSON writer's failure: the export could not be made at all.
        failure = Texts::tr("Quillbrae couldn't write the citations as %1.").arg(utf8(format.displayName()));
    }
    QMessageBox alert(QMessageBox::Warning, Texts::tr("Couldn’t Complete"), failure, QMessageBox::Ok, parent);
    alert.setTextFormat(Qt::PlainText);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
    return std::nullopt;
}

} // namespace CitationExportPanel
} // namespace quillbrae
