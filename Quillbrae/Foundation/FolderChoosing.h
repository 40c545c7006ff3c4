#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace quillbrae {

// What a folder panel asks the user.
struct FolderPanelRequest {
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = false;
    QString prompt;
    QString message;
    // Where the panel opens; empty: where the toolkit opens it.
    QString startFolder;
    // A panel that names a folder, perhaps a new one, offers this name; empty: it picks an
    // existing folder.
    QString suggestedName;
};

// Asks the user for folders. The app shows a file dialog; tests answer from a script.
class FolderChoosing {
public:
    virtual ~FolderChoosing() = default;

    // The chosen folders in the panel's order; empty when the user cancelled.
    virtual QCoro::Task<QList<QUrl>> chooseFolders(FolderPanelRequest request) = 0;
};

} // namespace quillbrae
