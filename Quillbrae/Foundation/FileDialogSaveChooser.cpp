/*
 * Shows a Qt save dialog set up from a SavePanelRequest without blocking, and suspends until it
 * finishes. It then gives the first selected URL, or nothing. The request's single MIME type is
 * both the only filter and the source of the default suffix.
 */
#include "Foundation/FileDialogSaveChooser.h"

#include <QFileDialog>
#include <QMimeDatabase>

#include <qcoro/qcorosignal.h>

namespace quillbrae {

FileDialogSaveChooser::FileDialogSaveChooser(QWidget* parent) : parent_(parent)
{
}

QCoro::Task<std::optional<QUrl>> FileDialogSaveChooser::chooseFile(SavePanelRequest request)
{
    auto* dialog = new QFileDialog(parent_);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setMimeTypeFilters({request.contentType});
    // For example, image/png gives the suffix png, so a typed "figure" comes back as figure.png;
    // an unknown type gives an empty suffix and no extension is added.
    dialog->setDefaultSuffix(QMimeDatabase().mimeTypeForName(request.contentType).preferredSuffix());
    dialog->selectFile(request.suggestedName);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // The dialog has no place for a message of its own; its title carries it.
    dialog->setWindowTitle(request.message);
    dialog->setAccessibleName(request.accessibleName);
    dialog->open();

    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    std::optional<QUrl> chosen;
    // An accepted dialog that somehow selected nothing still gives nothing rather than an empty
    // URL.
    if (result == QDialog::Accepted && !dialog->selectedUrls().isEmpty())
        chosen = dialog->selectedUrls().constFirst();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quillbrae
