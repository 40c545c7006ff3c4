#include "Capture/CaptureFileDialogChooser.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <qcoro/qcorosignal.h>

namespace quillbrae {

QCoro::Task<QList<QUrl>> CaptureFileDialogChooser::chooseFiles()
{
    // No parent: the drop shelf's panel closes while the dialog is up, and its windows are not
    // the app's main windows.
    auto* dialog = new QFileDialog;
    dialog->setWindowTitle(QCoreApplication::translate("CaptureFileDialogChooser", "Choose Files to Capture"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->open();

    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QList<QUrl> chosen = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quillbrae
