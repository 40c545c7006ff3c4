#pragma once

#include "Foundation/FolderChoosing.h"

class QWidget;

namespace quillbrae {

// Asks through a folder dialog shown without blocking the rest of the app. The dialog lists
// folders only. It is the toolkit's own dialog, since the desktop's native one picks a single
// folder and has no place for the panel's message, which it shows above the folders. A panel that
// names a folder makes that folder when the user confirms a name that is not there yet.
class FileDialogFolderChooser final : public FolderChoosing {
public:
    // The dialog is shown over `parent` when one is given.
    explicit FileDialogFolderChooser(QWidget* parent = nullptr);

    QCoro::Task<QList<QUrl>> chooseFolders(FolderPanelRequest request) override;

private:
    QWidget* parent_;
};

} // namespace quillbrae
