#include "Foundation/FileDialogFolderChooser.h"

#include <QAbstractItemView>
#include <QFileDialog>

#include <qcoro/qcorosignal.h>

namespace quillbrae {

FileDialogFolderChooser::FileDialogFolderChooser(QWidget* parent) : parent_(parent)
{
}

QCoro::Task<QList<QUrl>> FileDialogFolderChooser::chooseFolders(FolderPanelRequest request)
{
    auto* dialog = new QFileDialog(parent_);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // The dialog has no place for a message of its own; its title carries it.
    dialog->setWindowTitle(request.message);
    if (request.allowsMultipleSelection) {
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    dialog->open();

    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QList<QUrl> chosen = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quillbrae
