#pragma once

#include "Foundation/FileChoosing.h"

class QWidget;

namespace quillbrae {

// Asks through an open dialog shown without blocking the rest of the app. The dialog picks one
// existing file, never a folder, and lists the allowed types together under one filter.
class FileDialogFileChooser final : public FileChoosing {
public:
    // The dialog is shown over `parent` when one is given.
    explicit FileDialogFileChooser(QWidget* parent = nullptr);

    QCoro::Task<std::optional<QUrl>> chooseFile(FilePanelRequest request) override;

private:
    QWidget* parent_;
};

} // namespace quillbrae
