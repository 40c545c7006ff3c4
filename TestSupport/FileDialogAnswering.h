#pragma once
// Test-only: answers the file dialog that the app opens next as a user would, by typing into Qt's
// own dialog.

#include "VisibleFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quillbrae::testing {

inline QString pathText(const std::filesystem::path& path)
{
    return QFile::decodeName(path.c_str());
}

// Picks `paths` in the file dialog that opens next, whether its opener waits in the dialog's own
// event loop or goes on while it is open: a folder by opening it, files of one folder by their
// names, typed into the name field (several in quotes). The dialog reads folders in the
// background, so the choice is made again until the dialog reports it.
inline void answerNextFileDialog(std::vector<std::filesystem::path> paths)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, paths] {
        QFileDialog* dialog = visibleFileDialog();
        if (!dialog)
            return;
        // Each is asked for only while the dialog does not show it yet: asked again while the
        // folder still loads, it would start the load over and never let the choice settle.
        const bool choosesFolder = dialog->fileMode() == QFileDialog::Directory;
        const QString folder = pathText(choosesFolder ? paths.front() : paths.front().parent_path());
        if (dialog->directory().absolutePath() != QDir(folder).absolutePath())
            dialog->setDirectory(folder);
        QStringList wanted;
        for (const auto& path : paths)
            wanted << pathText(path);
        QStringList selected = dialog->selectedFiles();
        selected.sort();
        wanted.sort();
        if (selected != wanted) {
            if (!choosesFolder) {
                dialog->selectFile(pathText(paths.front()));
                // The dialog leaves its name field alone while the field has the focus, so the
                // names are typed there as a user would.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    QStringList names;
                    for (const auto& path : paths)
                        names << pathText(path.filename());
                    name->setText(paths.size() == 1
                                      ? names.front()
                                      : QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
                }
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its own override
    });
    poll->start();
}

inline void answerNextFileDialog(const std::filesystem::path& path)
{
    answerNextFileDialog(std::vector<std::filesystem::path>{path});
}

} // namespace quillbrae::testing
