/*
 * Shows a Qt open dialog for one existing file without blocking, and suspends the coroutine until
 * the dialog finishes. It then gives the first selected URL, or nothing on cancel. A request's
 * MIME types are merged into a single name filter.
 */
#include "Foundation/FileDialogFileChooser.h"

#include <QFileDialog>
#include <QMimeDatabase>

#include <qcoro/qcorosignal.h>

namespace quillbrae {
namespace {

// One filter for all the types, so that every allowed file is listed at once rather than one type
// at a time.
QString nameFilter(const QStringList& mimeTypes)
{
    const QMimeDatabase database;
    QStringList descriptions;
    QStringList patterns;
    for (const QString& name : mimeTypes) {
        const QMimeType type = database.mimeTypeForName(name);
        descriptions.append(type.comment());
        patterns.append(type.globPatterns());
    }
    // For {"text/csv", "application/json"} this gives "<csv comment>, <json comment> (*.csv
    // *.json)", the ending the tests check.
    return QStringLiteral("%1 (%2)").arg(descriptions.join(QStringLiteral(", ")), patterns.join(QLatin1Char(' ')));
}

} // namespace

FileDialogFileChooser::FileDialogFileChooser(QWidget* parent) : parent_(parent)
{
}

QCoro::Task<std::optional<QUrl>> FileDialogFileChooser::chooseFile(FilePanelRequest request)
{
    auto* dialog = new QFileDialog(parent_);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // With no types no filter is set, so the dialog keeps its default of listing every file.
    if (!request.allowedMIMETypes.isEmpty())
        dialog->setNameFilter(nameFilter(request.allowedMIMETypes));
    dialog->open();

    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QList<QUrl> chosen = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
    // The selection is copied out first; deleteLater then frees the heap-allocated dialog from the
    // event loop.
    dialog->deleteLater();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.front();
}

} // namespace quillbrae
