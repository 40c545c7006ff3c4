#pragma once

#include "Foundation/FolderChoosing.h"

class QWidget;

namespace quillbrae {

// Asks through a folder dialog shown without blocking the rest of the app. The dialog lists
// folders only; with multiple selection it is the toolkit's own dialog, since the desktop's native
// one picks a single folder.
class FileDialogFolderChooser final : public FolderChoosing {
public:
    // The dialog is shown over `parent` when one is given.
    explicit FileDialogFolderChooser(QWidget* parent = nullptr);

    QCoro::Task<QList<QUrl>> chooseFolders(FolderPanelRequest request) override;

private:
    QWidget* parent_;
};

} // namespace quillbrae
