#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillbrae {

// What a save panel asks the user.
struct SavePanelRequest {
    QString suggestedName;
    QString prompt;
    QString message;
    // The MIME type of the only kind of file the panel offers.
    QString contentType;
    QString accessibleName;
};

// Asks the user where to save a new file. The app shows a file dialog; tests answer from a script.
class FileSaveChoosing {
public:
    virtual ~FileSaveChoosing() = default;

    // The chosen file; nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QUrl>> chooseFile(SavePanelRequest request) = 0;
};

} // namespace quillbrae
