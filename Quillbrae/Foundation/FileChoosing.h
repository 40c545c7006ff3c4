#pragma once

#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillbrae {

// What an open panel for one file offers the user.
struct FilePanelRequest {
    // The MIME types of the files the panel lists ("text/csv", "application/json"); every file
    // when empty.
    QStringList allowedMIMETypes;
};

// Asks the user for one existing file. The app shows a file dialog; tests answer from a script.
class FileChoosing {
public:
    virtual ~FileChoosing() = default;

    // The chosen file; none when the user cancelled.
    virtual QCoro::Task<std::optional<QUrl>> chooseFile(FilePanelRequest request) = 0;
};

} // namespace quillbrae
