#pragma once

#include "Foundation/FileSaveChoosing.h"

class QWidget;

namespace quillbrae {

// Asks through a save dialog shown without blocking the rest of the app. The dialog offers the
// request's one kind of file and adds its extension to a name typed without one.
class FileDialogSaveChooser final : public FileSaveChoosing {
public:
    // The dialog is shown over `parent` when one is given.
    explicit FileDialogSaveChooser(QWidget* parent = nullptr);

    QCoro::Task<std::optional<QUrl>> chooseFile(SavePanelRequest request) override;

private:
    QWidget* parent_;
};

} // namespace quillbrae
